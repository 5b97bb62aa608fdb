// Reads the properties that decide what a widget holds when its form makes it.
#include "platform/common/form_start/form_start.h"

#include <QByteArray>
#include <QXmlStreamReader>

namespace {
using form_start::Form;

// Walks a form's XML once, front to back, and collects the values its named widgets and actions
// start with. read() checks the root, read_inner descends through layouts until it meets a widget
// or action, and read_widget and read_action turn properties into a Start stored in the one Form
// passed down by reference. They all share the reader's position: each helper is entered at a
// start tag and must leave the reader at the matching end tag, or the caller's loop would lose its
// place.
std::string text_in(QXmlStreamReader &xml)
{
    // the property's one value element: <string>, <number>, <bool>
    if (!xml.readNextStartElement())
        return {};
    // Structured values, such as a font, have child elements. Skipping those leaves only the
    // element's own text; the reader's default would raise an error, and read() would then refuse
    // the whole form.
    std::string text = xml.readElementText(QXmlStreamReader::SkipChildElements).toStdString();
    xml.skipCurrentElement();
    return text;
}

// An item of a choice: its text.
std::string item_text(QXmlStreamReader &xml)
{
    std::string text;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("property") &&
            xml.attributes().value("name") == QLatin1String("text"))
            text = text_in(xml);
        else
            xml.skipCurrentElement();
    }
    return text;
}

void read_widget(QXmlStreamReader &xml, Form &form);

// One <action> element: a menu item's check mark and dimming.
void read_action(QXmlStreamReader &xml, Form &form)
{
    const std::string name = xml.attributes().value("name").toString().toStdString();
    control_state::Start s;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("property")) {
            xml.skipCurrentElement();
            continue;
        }
        const QString property = xml.attributes().value("name").toString();
        // Each property goes through text_in, even one not used below, since that moves the reader
        // past it. Only the exact text "true" counts as yes.
        const bool yes = text_in(xml) == "true";
        if (property == QLatin1String("checked"))
            s.value = yes ? 1 : 0;
        else if (property == QLatin1String("checkable"))
            s.checkable = yes;
        else if (property == QLatin1String("enabled"))
            s.dimmed = !yes;
    }
    // An action without a name is read but not kept; of two with the same name the later one
    // stays.
    if (!name.empty())
        form.actions[name] = s;
}

// The children of a layout or other element inside a widget: widgets there
// are read on their own.
void read_inner(QXmlStreamReader &xml, Form &form)
{
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("widget"))
            read_widget(xml, form);
        else if (xml.name() == QLatin1String("action"))
            read_action(xml, form);
        else
            read_inner(xml, form);
    }
}

// One <widget> element, the reader at its start tag.
void read_widget(QXmlStreamReader &xml, Form &form)
{
    const QString cls = xml.attributes().value("class").toString();
    const std::string name = xml.attributes().value("name").toString().toStdString();
    control_state::Start s;
    const bool spin = cls == QLatin1String("QSpinBox");
    const bool progress = cls == QLatin1String("QProgressBar");
    const bool choice = cls == QLatin1String("QComboBox");
    if (spin) {
        s.minimum = 0;
        s.maximum = 99;
    } else if (progress) {
        s.minimum = 0;
        s.maximum = 100;
        s.value = -1;
    }
    // Kept aside because the index can come before the items it is checked against.
    int index = 0;
    while (xml.readNextStartElement()) {
        // Only a choice takes items as its entries; elsewhere an item goes to read_inner, which
        // still finds widgets inside it.
        if (xml.name() == QLatin1String("item") && choice) {
            s.items.push_back(item_text(xml));
            continue;
        }
        if (xml.name() == QLatin1String("widget")) {
            read_widget(xml, form);
            continue;
        }
        if (xml.name() == QLatin1String("action")) {
            read_action(xml, form);
            continue;
        }
        if (xml.name() != QLatin1String("property")) {
            read_inner(xml, form);
            continue;
        }
        const QString property = xml.attributes().value("name").toString();
        const std::string text = text_in(xml);
        // toInt gives 0 for text that is no number, so this can be computed for every property and
        // used only where a number is expected.
        const int number = QByteArray::fromStdString(text).toInt();
        const bool yes = text == "true";
        if (property == QLatin1String("text"))
            s.text = text;
        else if (spin && property == QLatin1String("prefix"))
            s.prefix = text;
        else if (spin && property == QLatin1String("suffix"))
            s.suffix = text;
        else if (property == QLatin1String("enabled"))
            s.dimmed = !yes;
        else if (property == QLatin1String("visible"))
            s.visible = yes;
        else if (property == QLatin1String("checked"))
            s.value = yes ? 1 : 0;
        else if (property == QLatin1String("timerEnabled"))
            s.timer_on = yes;
        else if (property == QLatin1String("valueBase"))
            s.base = number;
        else if (property == QLatin1String("currentIndex"))
            index = number;
        else if ((spin || progress) && property == QLatin1String("minimum"))
            s.minimum = number;
        else if ((spin || progress) && property == QLatin1String("maximum"))
            s.maximum = number;
        else if ((spin || progress) && property == QLatin1String("value"))
            s.value = number;
    }
    // Settled only now that all items are in: with three items an index of 2 stays 2, while 3 or
    // -1 becomes 0.
    if (choice)
        // a choice with no items has no current one; its value reads 0
        s.value = index >= 0 && index < static_cast<int>(s.items.size()) ? index : 0;
    if (!name.empty())
        form.widgets[name] = std::move(s);
}
} // namespace

namespace form_start {
std::optional<Form> read(std::string_view text)
{
    // The bytes are not copied, so the text must stay valid until the reader is done; the Form
    // holds strings of its own.
    QXmlStreamReader xml(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
    Form form;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("ui"))
        return std::nullopt;
    read_inner(xml, form);
    // readNextStartElement returns false both at an end tag and on an error, so text cut off
    // midway simply ends every loop. This test tells the two apart and drops the half-filled form.
    if (xml.hasError())
        return std::nullopt;
    return form;
}
} // namespace form_start
