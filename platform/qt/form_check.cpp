// What start-up checks of a panel that is made only when first needed: its
// form reads as XML and holds a widget of the right class for every role.
#include "platform/qt/qt_app.h"
#include "platform/qt/qt_internal.h"

#include <QHash>
#include <QByteArray>

#include <string>
#include <vector>

namespace qtb {
const char *class_for(Kind k)
{
    switch (k) {
    case Kind::button:
    case Kind::toggle:
        return "QPushButton";
    case Kind::check:
    case Kind::led:
        return "QCheckBox";
    case Kind::spin:
        return "QSpinBox";
    case Kind::choice:
        return "QComboBox";
    case Kind::line:
    case Kind::number:
        return "QLineEdit";
    case Kind::text:
        return "QLabel";
    case Kind::progress:
        return "QProgressBar";
    case Kind::graph:
    case Kind::timer:
    case Kind::timeline:
    case Kind::area:
        return "QWidget";
    case Kind::table:
        return "QTableView";
    case Kind::page:
        return "QTextBrowser";
    }
    return "QWidget";
}

namespace {
// The value of attribute `name` inside one tag, empty when it has none.
QByteArray attribute(const QByteArray &tag, const char *name)
{
    const QByteArray key = QByteArray(" ") + name + "=\"";
    const qsizetype at = tag.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype from = at + key.size();
    const qsizetype to = tag.indexOf('"', from);
    return to < 0 ? QByteArray() : tag.mid(from, to - from);
}
} // namespace

std::vector<std::string> form_problems(const QByteArray &form, Panel p)
{
    // A scan of the widget tags, not a full parse: the start checks every
    // form, and the loader reads each whole when its panel is made.
    QHash<QString, QString> classes; // widget name -> class
    if (!form.contains("<ui"))
        return {"the form is no Designer form"};
    for (qsizetype at = form.indexOf("<widget "); at >= 0; at = form.indexOf("<widget ", at + 1)) {
        const qsizetype end = form.indexOf('>', at);
        if (end < 0)
            return {"the form ends inside a widget tag"};
        const QByteArray tag = form.mid(at, end - at);
        classes.insert(QString::fromUtf8(attribute(tag, "name")),
                       QString::fromUtf8(attribute(tag, "class")));
    }
    if (classes.isEmpty())
        return {"the form holds no widget"};
    std::vector<std::string> problems;
    for (const Ctrl &role : qt_app::all_controls()) {
        if (role.panel != p)
            continue;
        const QString name = QString::fromLatin1(role.name.data(), qsizetype(role.name.size()));
        const char *cls = class_for(role.kind);
        const auto found = classes.constFind(name);
        if (found == classes.constEnd())
            problems.push_back("no " + std::string(cls) + " named \"" + name.toStdString() + "\"");
        // The form names the widget's exact class; any class is a QWidget.
        else if (*found != QLatin1String(cls) && qstrcmp(cls, "QWidget") != 0)
            problems.push_back("widget \"" + name.toStdString() + "\" is a " +
                               found->toStdString() + ", not a " + cls);
    }
    return problems;
}

bool form_has_menu_bar(const QByteArray &form)
{
    for (qsizetype at = form.indexOf("<widget "); at >= 0; at = form.indexOf("<widget ", at + 1)) {
        const qsizetype end = form.indexOf('>', at);
        if (end < 0)
            return false;
        const QByteArray tag = form.mid(at, end - at);
        if (attribute(tag, "name") == "menu_bar" && attribute(tag, "class") == "QMenuBar")
            return true;
    }
    return false;
}

std::vector<std::string> missing_items(const QByteArray &form, Bar b)
{
    std::vector<std::string> missing;
    for (const Item &role : qt_app::all_items()) {
        if (role.bar != b)
            continue;
        const std::string name(role.name);
        if (!form.contains(QByteArray("<action name=\"") + name.c_str() + "\""))
            missing.push_back(name);
    }
    return missing;
}
} // namespace qtb
