// The start values read from a form's text, where the form says nothing as
// well: the toolkit's own defaults, which the forms of the program lean on.
#include "platform/common/form_start/form_start.h"

#include <gtest/gtest.h>

namespace {
// The XML declaration may stand only at the very start of a document, so the text begins right
// after the opening parenthesis, with no line break between. Properties left out are part of the
// test: plain_spin and progress set none, and empty_choice has a base but no items.
constexpr const char *form = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>panel</class>
 <widget class="QWidget" name="panel">
  <layout class="QVBoxLayout" name="layout">
   <item>
    <widget class="QSpinBox" name="plain_spin"/>
   </item>
   <item>
    <widget class="QSpinBox" name="spin">
     <property name="suffix"><string> %</string></property>
     <property name="maximum"><number>250</number></property>
     <property name="value"><number>120</number></property>
    </widget>
   </item>
   <item>
    <widget class="QProgressBar" name="progress"/>
   </item>
   <item>
    <widget class="QComboBox" name="empty_choice">
     <property name="valueBase" stdset="0"><number>1</number></property>
    </widget>
   </item>
   <item>
    <widget class="QComboBox" name="choice">
     <property name="valueBase" stdset="0"><number>1</number></property>
     <property name="currentIndex"><number>1</number></property>
     <item><property name="text"><string>COM1</string></property></item>
     <item><property name="text"><string>COM2</string></property></item>
    </widget>
   </item>
   <item>
    <widget class="QCheckBox" name="check">
     <property name="enabled"><bool>false</bool></property>
     <property name="visible"><bool>false</bool></property>
     <property name="checked"><bool>true</bool></property>
     <property name="text"><string>Loop</string></property>
    </widget>
   </item>
  </layout>
 </widget>
 <action name="expert">
  <property name="checkable"><bool>true</bool></property>
  <property name="checked"><bool>true</bool></property>
  <property name="enabled"><bool>false</bool></property>
 </action>
</ui>
)";

TEST(FormStart, WidgetsAndItemsStartAsTheToolkitMakesThem)
{
    const auto read = form_start::read(form);
    // The checks below look through this result, so the test stops here if nothing was read.
    ASSERT_TRUE(read);
    const auto &w = read->widgets;
    // A missing name would make the at() calls below throw, so this one ends the test instead of
    // merely noting a failure.
    ASSERT_EQ(w.count("plain_spin"), 1u) << "a widget inside a layout is read";
    EXPECT_EQ(w.at("plain_spin").minimum, 0);
    EXPECT_EQ(w.at("plain_spin").maximum, 99);
    EXPECT_EQ(w.at("spin").maximum, 250);
    // 120 lies above the default maximum of 99, so it can stand only together with the form's own
    // maximum of 250.
    EXPECT_EQ(w.at("spin").value, 120);
    // The space before the percent sign belongs to the suffix and must survive the reading.
    EXPECT_EQ(w.at("spin").suffix, " %");
    EXPECT_EQ(w.at("progress").maximum, 100);
    EXPECT_EQ(w.at("progress").value, -1) << "a progress bar starts showing none";

    // a choice's value is its item's index plus its base; with no items, 0
    EXPECT_EQ(control_state::int_of(control_state::from_form(w.at("empty_choice"), Kind::choice),
                                    Kind::choice),
              0);
    // The current index 1 plus the base 1 gives 2, while the text is still that of the item at
    // index 1: the base shifts the number, not the item chosen.
    const control_state::Memory choice = control_state::from_form(w.at("choice"), Kind::choice);
    EXPECT_EQ(control_state::int_of(choice, Kind::choice), 2);
    EXPECT_EQ(control_state::text_of(choice, Kind::choice), "COM2");

    const control_state::Start &check = w.at("check");
    // The form says enabled is false, and the start state holds the opposite sense.
    EXPECT_TRUE(check.dimmed);
    EXPECT_FALSE(check.visible);
    EXPECT_EQ(check.value, 1);
    EXPECT_EQ(check.text, "Loop");

    // Actions stand beside the top widget in the form, not inside it, and are looked up in a map
    // of their own.
    ASSERT_EQ(read->actions.count("expert"), 1u);
    EXPECT_TRUE(read->actions.at("expert").checkable);
    EXPECT_EQ(read->actions.at("expert").value, 1);
    EXPECT_TRUE(read->actions.at("expert").dimmed);
}

TEST(FormStart, TextThatIsNoFormGivesNothing)
{
    // The third text breaks off after a named widget has opened, so what was read up to there must
    // not come back as a partial result. The last is well-formed XML, but its root is not a
    // form's.
    for (const char *text :
         {"", "not xml", "<ui><widget class=\"QSpinBox\" name=\"cut\">", "<html><body/></html>"})
        EXPECT_FALSE(form_start::read(text)) << text;
}
} // namespace
