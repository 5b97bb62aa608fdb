// gyrovan-user-guide: writes the user guide "Gyrovan.html" from the README, so
// the help shipped beside the program is never a hand-kept copy that drifts.
// usage: gyrovan-user-guide README OUTPUT SECTION...
// The guide is the README's opening text and the "## " sections named, in that
// order; their pictures are embedded, so the guide is one file that any viewer
// (or the program's own guide window) shows complete.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <map>

namespace {
void fail(const QString &why) { std::fprintf(stderr, "gyrovan-user-guide: %s\n", qPrintable(why)); }

struct Readme {
    QString opening;                     // after the title, before the first section
    std::map<QString, QString> sections; // "## " title -> its text, heading included
};

// "## " lines inside fenced code are code, not headings.
Readme split(const QString &text)
{
    Readme r;
    QString *into = &r.opening;
    bool in_fence = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("```")))
            in_fence = !in_fence;
        if (!in_fence && line.startsWith(QLatin1String("## "))) {
            into = &r.sections[line.mid(3).trimmed()];
        } else if (!in_fence && line.startsWith(QLatin1String("# "))) {
            continue;
        }
        *into += line + QLatin1Char('\n');
    }
    return r;
}

// Each picture "![text](file)" of the README, given relative to it, becomes a
// data address holding the image itself.
bool embed_pictures(QString &markdown, const QDir &readme_dir)
{
    static const QRegularExpression picture(QStringLiteral(R"(!\[([^\]]*)\]\(([^)\s]+\.png)\))"));
    QString out;
    qsizetype from = 0;
    for (auto it = picture.globalMatch(markdown); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QFile image(readme_dir.filePath(m.captured(2)));
        if (!image.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("cannot read the picture %1: %2")
                     .arg(m.captured(2), image.errorString()));
            return false;
        }
        out += markdown.mid(from, m.capturedStart() - from);
        out += QStringLiteral("![%1](data:image/png;base64,%2)")
                   .arg(m.captured(1), QString::fromLatin1(image.readAll().toBase64()));
        from = m.capturedEnd();
    }
    markdown = out + markdown.mid(from);
    return true;
}

// The places the program's Help buttons and F1 open the guide at: the
// paragraph that starts with the panel's bold name gets the anchor.
struct Place {
    const char *lead;
    const char *anchor;
};
constexpr Place places[] = {
    {"Main panel.", "main-panel"},
    {"Stepper panel, speed control mode.", "stepper-speed"},
    {"Stepper panel, indexing mode.", "stepper-indexing"},
    {"DC panel.", "dc-panel"},
};

bool mark_places(QTextDocument &document)
{
    for (const Place &place : places) {
        bool found = false;
        for (QTextBlock b = document.begin(); b.isValid() && !found; b = b.next()) {
            if (!b.text().startsWith(QLatin1String(place.lead)))
                continue;
            QTextCursor at(b);
            at.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            QTextCharFormat anchor;
            anchor.setAnchor(true);
            anchor.setAnchorNames({QLatin1String(place.anchor)});
            at.mergeCharFormat(anchor);
            found = true;
        }
        // The Help buttons lead there: a reworded paragraph must not leave them at the top.
        if (!found) {
            fail(QStringLiteral("no paragraph starts with \"%1\"").arg(QLatin1String(place.lead)));
            return false;
        }
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s README OUTPUT SECTION...\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString readme_path = QString::fromLocal8Bit(argv[1]);
    QFile readme(readme_path);
    if (!readme.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read %1: %2").arg(readme_path, readme.errorString()));
        return 1;
    }
    const Readme parts = split(QString::fromUtf8(readme.readAll()).remove(QLatin1Char('\r')));

    QString markdown = QStringLiteral("# Gyrovan user guide\n\n") + parts.opening;
    for (int i = 3; i < argc; ++i) {
        const QString title = QString::fromUtf8(argv[i]);
        const auto section = parts.sections.find(title);
        // A renamed heading must not silently leave the guide without it.
        if (section == parts.sections.end()) {
            fail(QStringLiteral("%1 has no section \"## %2\"").arg(readme_path, title));
            return 1;
        }
        markdown += section->second;
    }
    if (!embed_pictures(markdown, QFileInfo(readme_path).dir()))
        return 1;

    QTextDocument document;
    QFont font(QStringLiteral("sans-serif"));
    font.setPointSize(11);
    document.setDefaultFont(font);
    document.setMarkdown(markdown);
    document.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Gyrovan user guide"));
    if (!mark_places(document))
        return 1;

    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(document.toHtml().toUtf8()) < 0 ||
        !out.commit()) {
        fail(QStringLiteral("cannot write %1: %2").arg(out.fileName(), out.errorString()));
        return 1;
    }
    return 0;
}
