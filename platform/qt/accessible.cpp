// What assistive tools are told about the panels beyond the toolkit's own
// account: each panel a window or a dialog, a choice box named by its label
// rather than by its value, and a value display named by its caption.
#include "platform/qt/qt_internal.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QWidget>

namespace {
QString plain(QString caption)
{
    caption.remove(QLatin1Char('&'));
    caption = caption.trimmed();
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

// Named by its label, its shown choice as the value; Press opens its list.
class NamedChoice : public QAccessibleWidget {
  public:
    explicit NamedChoice(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}
    QString text(QAccessible::Text t) const override
    {
        auto *box = static_cast<QComboBox *>(widget());
        if (t == QAccessible::Name)
            return box->accessibleName().isEmpty() ? caption_of(box) : box->accessibleName();
        if (t == QAccessible::Value)
            return box->currentText();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            static_cast<QComboBox *>(widget())->showPopup();
        else
            QAccessibleWidget::doAction(action);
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
        return text.trimmed();
    }
};

// Our windows are plain widgets (dialogs and main windows have their own
// account); every choice box and label of the program gets the ones above.
QAccessibleInterface *panel_interfaces(const QString &, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    if (!w)
        return nullptr;
    if (w->isWindow() && w->metaObject() == &QWidget::staticMetaObject)
        return new PanelWindow(w);
    if (auto *box = qobject_cast<QComboBox *>(w))
        return new NamedChoice(box);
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
