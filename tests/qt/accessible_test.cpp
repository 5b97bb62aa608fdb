// What an assistive tool is told about the panels: each a window or a dialog,
// choice boxes by their choice and their caption, groups by what they hold,
// value displays and captions as they read.
#include "backend.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {
// Checks the real panels through Qt's accessibility interfaces. Each test puts a control into a
// known state through the ui layer, then reads back the role, name, value, relations or actions
// that the matching interface reports. The panels are loaded once per process and only hidden
// between tests, so a value set in one test is still there in the next; each test therefore sets
// the values it depends on. The last test goes further and acts through an interface, following a
// link from one page to another.
class Accessible : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(backend::load_all()); }
    void TearDown() override { backend::hide_all_panels(); }
};

// Qt keeps ownership of the interface it returns, so no caller deletes it.
QAccessibleInterface *of(QWidget *w) { return QAccessible::queryAccessibleInterface(w); }
QAccessibleInterface *of(const Ctrl &c) { return of(qt_app::widget(c)); }
// A missing interface reads as "(none)", so a comparison fails with a readable message instead of
// dereferencing null.
std::string name_of(QAccessibleInterface *a)
{
    return a ? a->text(QAccessible::Name).toStdString() : "(none)";
}

TEST_F(Accessible, EveryPanelIsAWindowOrADialogNamedByItsTitle)
{
    const struct {
        Panel panel;
        QAccessible::Role role;
    } rows[] = {
        {Panel::main, QAccessible::Window},
        {Panel::stepper, QAccessible::Window},
        {Panel::dc, QAccessible::Window},
        {Panel::about, QAccessible::Dialog},
        {Panel::link_failed, QAccessible::Dialog},
        {Panel::direct_command, QAccessible::Dialog},
        {Panel::documentation, QAccessible::Dialog},
        {Panel::download, QAccessible::Dialog},
        {Panel::line_monitor, QAccessible::Dialog},
        {Panel::user_guide, QAccessible::Dialog},
        {Panel::trend, QAccessible::Dialog},
    };
    for (const auto &row : rows) {
        QWidget *w = qt_app::panel_widget(row.panel);
        ASSERT_NE(w, nullptr);
        // Names the panel in every failure below, since all rows share the same checks.
        SCOPED_TRACE(w->objectName().toStdString());
        QAccessibleInterface *a = of(w);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), row.role);
        EXPECT_EQ(a->text(QAccessible::Name), w->windowTitle());
    }
}

// As the toolkit says a choice box on this desktop: the choice is its name and
// its value (what a listener hears after the caption), the caption labels it.
TEST_F(Accessible, ChoiceBoxesSayTheirChoiceAndAreLabelledByTheirCaption)
{
    // Direction is set to 1 and then to 0 on the same box, so a name that did not follow the
    // change would be caught. A null choice leaves the item's wording open: the text must only be
    // non-empty and agree with the reported name and value.
    const struct {
        Ctrl box;
        int value;
        const char *choice;
        const char *caption;
    } rows[] = {
        {ctl::com_settings, 3, "COM3", "Port:"},
        {ctl::direction_selection, 1, "Forward", "Direction:"},
        {ctl::direction_selection, 0, "Reverse", "Direction:"},
        {ctl::dir_dc1, 1, "Forward", "Direction:"},
        {ctl::dir_dc2, 0, "Reverse", "Direction:"},
        {ctl::document_selector, 0, nullptr, "Document:"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.box.name) + " " + std::to_string(row.value));
        ui::set_int(row.box, row.value);
        QAccessibleInterface *a = of(row.box);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::ComboBox);
        const QString shown = static_cast<QComboBox *>(qt_app::widget(row.box))->currentText();
        if (row.choice) {
            EXPECT_EQ(shown, QString::fromUtf8(row.choice));
        }
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(a->text(QAccessible::Name), shown);
        EXPECT_EQ(a->text(QAccessible::Value), shown);
        // Collects the names of all the labels related to the box, so that the caption may be any
        // one of them and a failure can print the whole list.
        QStringList labels;
        for (const auto &[label, relation] : a->relations(QAccessible::Label))
            labels << label->text(QAccessible::Name);
        EXPECT_TRUE(labels.contains(QString::fromUtf8(row.caption)))
            << labels.join(QStringLiteral(", ")).toStdString();
        ASSERT_NE(a->actionInterface(), nullptr);
        EXPECT_TRUE(a->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::showMenuAction()));
    }
}

// A caption reads as it shows: "Port:", not "&Port:" ("&&" is an ampersand).
TEST_F(Accessible, CaptionsAreNamedWithoutTheirMnemonicMark)
{
    int captions = 0;
    for (int p = 0; p < static_cast<int>(Panel::count); ++p)
        for (QLabel *label :
             qt_app::panel_widget(static_cast<Panel>(p))->findChildren<QLabel *>()) {
            // Only a label with a buddy is a caption for another control; other labels are passed
            // over.
            if (!label->buddy())
                continue;
            ++captions;
            QString shown = label->text();
            // Doubled ampersands are parked as \x01 while the single marks are removed, then put
            // back as one. "A && &B" becomes "A \x01 &B", then "A \x01 B", then "A & B"; removing
            // the marks first would lose the real ampersand too.
            shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
            shown.remove(QLatin1Char('&'));
            shown.replace(QStringLiteral("\x01"), QStringLiteral("&"));
            EXPECT_EQ(of(label)->text(QAccessible::Name), shown.trimmed())
                << label->objectName().toStdString();
        }
    // Without this the loop could pass by finding no captions to check.
    EXPECT_GT(captions, 5);
    // One caption checked against fixed strings, independent of the rewriting above: the label
    // keeps its mark in its own text while the reported name drops it.
    auto *port = qt_app::panel_widget(Panel::main)
                     ->findChild<QLabel *>(QStringLiteral("com_settings_caption"));
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->text(), QStringLiteral("&Port:"));
    EXPECT_EQ(name_of(of(port)), "Port:");
}

TEST_F(Accessible, GroupsAreNamedByWhatTheyHold)
{
    // The groups are looked up by object name inside the DC panel, and the expected names tell the
    // two channels apart.
    for (const auto &[group, name] : {std::pair{"dcm1_current_group", "Channel A current limit"},
                                      std::pair{"dcm2_current_group", "Channel B current limit"}}) {
        auto *w = qt_app::panel_widget(Panel::dc)->findChild<QWidget *>(QLatin1String(group));
        ASSERT_NE(w, nullptr) << group;
        EXPECT_EQ(name_of(of(w)), name);
    }
}

// "Status: KR4 Connected", and the caption alone while a display is empty,
// never the name of the group around it.
TEST_F(Accessible, ValueDisplaysAreNamedByTheirCaption)
{
    ui::set_text(ctl::main_status, "KR4 Connected");
    EXPECT_EQ(name_of(of(ctl::main_status)), "Status: KR4 Connected");
    // With no value to read out, the name is the caption without a colon, unlike the "Status: "
    // form above.
    ui::set_text(ctl::revision_display, "");
    EXPECT_EQ(name_of(of(ctl::revision_display)), "Firmware revision");
    ui::set_text(ctl::main_echo, "go");
    EXPECT_EQ(name_of(of(ctl::main_echo)), "Last command: go");
    // Both panels have a status display of their own, and each must combine the caption with its
    // own text.
    for (const Ctrl &c : {ctl::stepper_status, ctl::dc_status}) {
        ui::set_text(c, "KR4 Not Connected");
        EXPECT_EQ(name_of(of(c)), "Status: KR4 Not Connected") << c.name;
    }
}
} // namespace

namespace {
// The guide window's page reads as a document: its text by line and word,
// its headings and links one by one, and a link followed by a press.
TEST_F(Accessible, TheGuidePageIsADocumentOfHeadingsAndLinks)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.html"));
    const QString second = dir.filePath(QStringLiteral("second.html"));
    // The link is relative, so both pages must lie in the same directory. Its text is partly bold,
    // which splits it into differently formatted pieces that must still be reported as a single
    // link. Each QFile closes at the end of its round, so the pages are complete on disk before
    // the first is opened.
    for (const auto &[path, html] :
         {std::pair{first, QByteArray("<h1>Gyrovan</h1><p>Start on the <a href=\"second.html\">"
                                      "<b>main</b> panel</a>.</p><h2>Keyboard</h2><p>Esc "
                                      "stops.</p>")},
          std::pair{second, QByteArray("<h1>Main panel</h1><p>Connect.</p>")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html);
    }
    ui::set_text(ctl::guide_page, first.toStdString());
    QAccessibleInterface *page = of(ctl::guide_page);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->role(), QAccessible::Document);
    EXPECT_EQ(name_of(page), "User guide");
    EXPECT_TRUE(page->state().readOnly);
    ASSERT_NE(page->textInterface(), nullptr);
    // Reads the whole range; the heading and the paragraph must come out as separate lines, with
    // no markup in them.
    const QString text = page->textInterface()->text(0, page->textInterface()->characterCount());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Gyrovan\nStart on the main panel.")))
        << text.toStdString();

    std::vector<std::pair<QAccessible::Role, std::string>> parts;
    for (int i = 0; i < page->childCount(); ++i) {
        // Parent and index must lead back to the same place, as a tool walking the tree in either
        // direction relies on.
        EXPECT_EQ(page->child(i)->parent(), page);
        EXPECT_EQ(page->indexOfChild(page->child(i)), i);
        parts.emplace_back(page->child(i)->role(), name_of(page->child(i)));
    }
    // Document order: the link sits between the two headings, and plain paragraphs do not appear
    // as children.
    const std::vector<std::pair<QAccessible::Role, std::string>> expected{
        {QAccessible::Heading, "Gyrovan"},
        {QAccessible::Link, "main panel"},
        {QAccessible::Heading, "Keyboard"}};
    EXPECT_EQ(parts, expected);

    // Index 1 is the link in the order just compared.
    QAccessibleInterface *link = page->child(1);
    ASSERT_NE(link->actionInterface(), nullptr);
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The control's text is now the second file's full path, so the relative link was resolved
    // against the first page.
    EXPECT_EQ(ui::get_text(ctl::guide_page), second.toStdString());
    // The same page interface must now describe the new content: one heading, with nothing left
    // over from the first page's three children.
    ASSERT_EQ(page->childCount(), 1);
    EXPECT_EQ(name_of(page->child(0)), "Main panel");
}
} // namespace
