// The user guide made from the README at build time: what it holds, and a
// README that lacks what the guide needs stops the build with the reason.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>

namespace {
// Runs the guide tool as a separate process and judges it by its exit code, its messages and the
// HTML it writes. One test reads the guide already in the build directory, compares its pictures
// with the README and loads it into a QTextBrowser. The other writes small READMEs into a
// temporary directory and goes from failing runs to a passing one and back; its runs share the
// same input and output paths, so the order of its steps matters.
QString built_guide() { return QStringLiteral(GYROVAN_BIN_DIR "/Gyrovan.html"); }

// A file that cannot be opened reads as an empty string, so a missing guide shows up in the
// caller's checks, not here.
QString text_of(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void write(const QString &path, const QByteArray &text)
{
    // The file closes when this local goes out of scope, so the bytes are on disk before the tool
    // is started.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

struct ToolRun {
    // The tool's exit code, or -1 when it did not start or did not finish within 30 seconds; -1
    // matches neither the 0 nor the 1 the tests expect.
    int status;
    QString said;
};
ToolRun make_guide(const QString &readme, const QString &out, const QStringList &sections)
{
    QProcess tool;
    // Error output joins standard output, so one readAll picks up the reason whichever channel it
    // was printed on.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral(GYROVAN_BIN_DIR "/gyrovan-user-guide"),
               QStringList{readme, out} + sections);
    if (!tool.waitForFinished(30000))
        return {-1, {}};
    return {tool.exitCode(), QString::fromUtf8(tool.readAll())};
}
} // namespace

// The shipped guide is the README's user sections with their pictures inside,
// readable by the program's own guide window.
TEST(UserGuide, TheBuiltGuideHoldsTheUserSectionsWithTheirPictures)
{
    const QString html = text_of(built_guide());
    ASSERT_FALSE(html.isEmpty());
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Gyrovan user guide</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\"")));
    for (const char *section :
         {"What the program does", "Using Gyrovan", "Ports", "Keyboard", "Troubleshooting"})
        EXPECT_TRUE(html.contains(QLatin1String(section))) << section;
    // the builder's and developer's sections stay out
    for (const char *section : {"Two commands", "For developers", "Performance", "Screenshots"})
        EXPECT_FALSE(html.contains(QLatin1String(section))) << section;
    EXPECT_FALSE(html.contains(QStringLiteral("docs/screenshots/")));
    // Counts picture links in the whole README, so a screenshot linked only from a left-out
    // section would break the equality.
    EXPECT_EQ(html.count(QStringLiteral("src=\"data:image/png;base64,")),
              text_of(QStringLiteral(GYROVAN_SOURCE_DIR "/README.md"))
                  .count(QRegularExpression(QStringLiteral(R"(!\[[^\]]*\]\(docs/screenshots/)"))));

    QTextBrowser page;
    page.setSource(QUrl::fromLocalFile(built_guide()));
    EXPECT_TRUE(page.toPlainText().contains(QStringLiteral("Load default settings")));
}

TEST(UserGuide, AMissingSectionOrPictureStopsTheBuildNamingIt)
{
    QTemporaryDir dir;
    const QString readme = dir.filePath(QStringLiteral("README.md"));
    const QString out = dir.filePath(QStringLiteral("Gyrovan.html"));
    const QByteArray places = "**Main panel.** m\n\n**Stepper panel, speed control mode.** s\n\n"
                              "**Stepper panel, indexing mode.** i\n\n**DC panel.** d\n\n";
    write(readme, "# Gyrovan\n\nOpening.\n\n## Using Gyrovan\n\nPress ![Main](shot.png).\n\n" +
                      places + "```sh\n## not a heading\n```\n");

    ToolRun run =
        make_guide(readme, out, {QStringLiteral("Using Gyrovan"), QStringLiteral("Ports")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.said.contains(QStringLiteral("no section \"## Ports\"")))
        << run.said.toStdString();
    run = make_guide(readme, out, {QStringLiteral("not a heading")});
    EXPECT_EQ(run.status, 1) << "a line in fenced code is no heading";

    // The section exists now, so the picture not yet written is what has to stop this run.
    run = make_guide(readme, out, {QStringLiteral("Using Gyrovan")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.said.contains(QStringLiteral("shot.png"))) << run.said.toStdString();
    // No run so far has succeeded, so this covers all three: a failed run leaves no guide behind.
    EXPECT_FALSE(QFile::exists(out));

    // These four bytes, 89 50 4E 47, encode to iVBORw== in base64, the text looked for below.
    write(dir.filePath(QStringLiteral("shot.png")), "\x89PNG");
    run = make_guide(readme, out, {QStringLiteral("Using Gyrovan")});
    EXPECT_EQ(run.status, 0) << run.said.toStdString();
    const QString html = text_of(out);
    EXPECT_TRUE(html.contains(QStringLiteral("Opening.")));
    EXPECT_TRUE(html.contains(QStringLiteral("data:image/png;base64,iVBORw==")));

    // the places the Help buttons open at
    for (const char *anchor : {"main-panel", "stepper-speed", "stepper-indexing", "dc-panel"})
        EXPECT_TRUE(html.contains(QStringLiteral("<a name=\"%1\"").arg(QLatin1String(anchor))))
            << anchor;
    // a paragraph reworded away stops the build, naming it
    write(readme, "# Gyrovan\n\nOpening.\n\n## Using Gyrovan\n\n**Main panel.** m\n");
    run = make_guide(readme, out, {QStringLiteral("Using Gyrovan")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.said.contains(QStringLiteral("Stepper panel, speed control mode.")))
        << run.said.toStdString();
}
