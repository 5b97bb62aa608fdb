// What assistive tools are told about the panels beyond the toolkit's own
// account: each panel a window or a dialog, a value display named by its
// caption, a caption without its mnemonic mark, a page a document. Choice boxes keep the
// toolkit's account: their choice is the name and the value, and the caption
// whose buddy they are labels them.
#include "platform/qt/qt_internal.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QWidget>

namespace {
// A caption's text as it reads: its mnemonic mark gone ("&&" is one "&").
QString without_mnemonic(const QString &text)
{
    QString read;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        else if (text[i] == QLatin1Char('&'))
            continue;
        read += text[i];
    }
    return read;
}

QString plain(QString caption)
{
    caption = without_mnemonic(caption).trimmed();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption;
}

// The caption beside a value display: the label in its window whose buddy it is.
QString caption_of(QWidget *value)
{
    for (const QLabel *label : value->window()->findChildren<QLabel *>())
        if (label->buddy() == value)
            return plain(label->text());
    return {};
}

// A panel window: the main level panels are windows, the rest dialogs. Asked
// each time, as the interface may be made before the panel is known as one.
class PanelWindow : public QAccessibleWidget {
  public:
    explicit PanelWindow(QWidget *w) : QAccessibleWidget(w, QAccessible::Dialog) {}
    QAccessible::Role role() const override
    {
        const Panel p = qtb::panel_of_widget(widget());
        const bool window = qtb::known(p) && (qtb::kind_of(p) == ui::PanelKind::main ||
                                              qtb::kind_of(p) == ui::PanelKind::work);
        return window ? QAccessible::Window : QAccessible::Dialog;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->windowTitle();
        return QAccessibleWidget::text(t);
    }
};

// A value display with a caption: "Status: KR4 Connected", or the caption
// alone while it shows nothing, as a sighted user reads the row. A label
// without one is named by its own text, as the toolkit does.
class CaptionedValue : public QAccessibleWidget {
  public:
    explicit CaptionedValue(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override
    {
        auto *label = static_cast<QLabel *>(widget());
        if (t == QAccessible::Name) {
            if (!label->accessibleName().isEmpty())
                return label->accessibleName();
            const QString caption = caption_of(label);
            const QString shown = plain_text(label);
            if (caption.isEmpty())
                return shown;
            return shown.isEmpty() ? caption : caption + QStringLiteral(": ") + shown;
        }
        if (t == QAccessible::Value)
            return plain_text(label);
        return QAccessibleWidget::text(t);
    }

  private:
    static QString plain_text(const QLabel *label)
    {
        QString text = label->text();
        if (Qt::mightBeRichText(text))
            text = QTextDocumentFragment::fromHtml(text).toPlainText();
        // only a caption's mark is a mnemonic; any other label shows it
        if (label->buddy())
            text = without_mnemonic(text);
        return text.trimmed();
    }
};

// Our windows are plain widgets (dialogs and main windows have their own
// account); every label of the program gets the one above.
QAccessibleInterface *panel_interfaces(const QString &, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    if (!w)
        return nullptr;
    if (QAccessibleInterface *a = qtb::announcer_interface(object))
        return a;
    if (QAccessibleInterface *a = qtb::page_interface(object))
        return a;
    if (w->isWindow() && w->metaObject() == &QWidget::staticMetaObject)
        return new PanelWindow(w);
    if (auto *label = qobject_cast<QLabel *>(w); label && !w->isWindow())
        return new CaptionedValue(label);
    return nullptr;
}
} // namespace

namespace qtb {
void install_accessible_interfaces()
{
    static bool installed = false;
    if (installed)
        return;
    QAccessible::installFactory(panel_interfaces);
    installed = true;
}
} // namespace qtb
