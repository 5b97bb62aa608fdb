// gyrovan-icon-pixels: writes the program's icon as C++ arrays of ready pixels,
// so the start-up sets its window icon without decoding an image (decoding
// the three PNGs took longer than building half the main panel).
// usage: gyrovan-icon-pixels OUTPUT.cpp ICON.png...
#include <QImage>
#include <QSaveFile>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: gyrovan-icon-pixels OUTPUT.cpp ICON.png...\n");
        return 2;
    }
    QByteArray out = "// Made by gyrovan-icon-pixels from the program's icon; not to be edited.\n"
                     "#include \"platform/qt/icon_pixels.h\"\n\n"
                     "namespace qtb {\nnamespace {\n";
    QByteArray table;
    for (int i = 2; i < argc; ++i) {
        const QImage read(QString::fromLocal8Bit(argv[i]));
        if (read.isNull() || read.width() != read.height()) {
            std::fprintf(stderr, "gyrovan-icon-pixels: %s is no square image\n", argv[i]);
            return 1;
        }
        const QImage image = read.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const int size = image.width();
        out += "const std::uint32_t pixels_" + QByteArray::number(size) + "[] = {";
        for (int y = 0; y < size; ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            for (int x = 0; x < size; ++x)
                out += ((x % 8) ? " 0x" : "\n    0x") +
                       QByteArray::number(line[x], 16).rightJustified(8, '0') + ',';
        }
        out += "\n};\n";
        table +=
            "    {" + QByteArray::number(size) + ", pixels_" + QByteArray::number(size) + "},\n";
    }
    out += "} // namespace\n\nconst std::array<IconPixels, " + QByteArray::number(argc - 2) +
           "> program_icon{{\n" + table + "}};\n} // namespace qtb\n";
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "gyrovan-icon-pixels: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
