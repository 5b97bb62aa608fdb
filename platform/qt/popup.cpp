// Modal popups: messages, Yes/No questions and the file chooser.
#include "platform/popup.h"
#include "platform/qt/qt_internal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>
#include <string>

namespace {
QString from(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QMessageBox::Icon icon_for(std::string_view title)
{
    if (title == "Error")
        return QMessageBox::Critical;
    if (title == "Warning")
        return QMessageBox::Warning;
    return QMessageBox::Information;
}

// "*.ini" -> "settings"; names for the file kinds the program offers.
QString kind_name(const QString &pattern)
{
    const QString ext = pattern.section(QLatin1Char('.'), -1).toLower();
    if (ext == QLatin1String("ini"))
        return QStringLiteral("settings");
    if (ext == QLatin1String("txt"))
        return QStringLiteral("text");
    return ext.toUpper() + QStringLiteral(" files");
}

QString filter(const QStringList &patterns)
{
    QStringList names;
    for (const QString &p : patterns)
        if (!names.contains(kind_name(p)))
            names << kind_name(p);
    QString label = names.join(QStringLiteral(" or "));
    if (!label.isEmpty())
        label[0] = label[0].toUpper();
    return label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// "Settings (*.ini)", "Settings or text (*.ini *.txt)", "All files (*)".
QStringList name_filters(const popup::FileChoice &choice)
{
    QStringList filters;
    const QString first = from(choice.default_pattern).trimmed();
    if (!first.isEmpty() && first != QLatin1String("*") && first != QLatin1String("*.*"))
        filters << filter({first});
    QStringList types;
    for (const QString &t : from(choice.type_list).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!t.trimmed().isEmpty())
            types << t.trimmed();
    if (!types.isEmpty() && types != QStringList{first})
        filters << filter(types);
    filters << QStringLiteral("All files (*)");
    return filters;
}

// Notes an Esc that reaches the popup while it runs: Esc answers it as its
// Cancel or No would, and, as on every window, is the stop key as well.
class EscapeWatch : public QObject {
  public:
    explicit EscapeWatch(QWidget *popup) : popup_(popup) { qApp->installEventFilter(this); }
    ~EscapeWatch() override
    {
        qApp->removeEventFilter(this);
        if (seen_)
            qtb::stop_key_after_popup();
    }
    EscapeWatch(const EscapeWatch &) = delete;
    EscapeWatch &operator=(const EscapeWatch &) = delete;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && !seen_) {
            auto *key = static_cast<QKeyEvent *>(event);
            auto *widget = qobject_cast<QWidget *>(watched);
            seen_ = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && widget &&
                    widget->window() == popup_;
        }
        return false;
    }

  private:
    QWidget *popup_;
    bool seen_ = false;
};

// Once the program is told to end nobody may be there to answer: what a
// popup would say goes to stderr, on one line, and it is answered at once.
void say_instead(std::string_view title, std::string_view text, std::string_view detail = {})
{
    std::string line = std::string(title) + ": " + std::string(text);
    if (!detail.empty())
        line += " (" + std::string(detail) + ")";
    std::replace(line.begin(), line.end(), '\n', ' ');
    qtb::complain(line);
}
} // namespace

void qtb::close_popups()
{
    // Innermost first; each one closed hides at once, so the next is found.
    for (int i = 0; i < 16; ++i) {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *box = qobject_cast<QMessageBox *>(dialog);
        if (box && box->escapeButton())
            box->escapeButton()->click();
        else
            dialog->reject();
    }
}

namespace popup {
void message(std::string_view title, std::string_view text, std::string_view detail)
{
    if (qtb::ending())
        return say_instead(title, text, detail);
    QMessageBox box(icon_for(title), from(title), from(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setEscapeButton(QMessageBox::Ok);
    if (!detail.empty())
        box.setInformativeText(from(detail));
    {
        EscapeWatch escape(&box);
        box.exec();
    }
    // Closed by the signal rather than read: the text is not lost.
    if (qtb::ending())
        say_instead(title, text, detail);
}

bool confirm(std::string_view title, std::string_view text, Default preferred,
             std::string_view detail)
{
    if (qtb::ending()) {
        say_instead(title, std::string(text) + " - No");
        return false;
    }
    QMessageBox box(QMessageBox::Question, from(title), from(text),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setDefaultButton(preferred == Default::no ? QMessageBox::No : QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    if (!detail.empty())
        box.setInformativeText(from(detail));
    bool yes = false;
    {
        EscapeWatch escape(&box);
        yes = box.exec() == QMessageBox::Yes;
    }
    if (qtb::ending()) {
        say_instead(title, std::string(text) + " - No");
        return false;
    }
    return yes;
}

std::optional<std::string> choose_file(const FileChoice &choice)
{
    if (qtb::ending())
        return std::nullopt;
    QFileDialog dialog(QApplication::activeWindow(), from(choice.title), from(choice.folder));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(choice.saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(choice.saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!choice.accept_label.empty())
        dialog.setLabelText(QFileDialog::Accept, from(choice.accept_label));
    dialog.setNameFilters(name_filters(choice));
    if (choice.saving) {
        // A file that is there already is only replaced once the user says so.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        const QString suffix = from(choice.default_pattern).section(QLatin1Char('.'), -1);
        if (!suffix.contains(QLatin1Char('*')))
            dialog.setDefaultSuffix(suffix);
    }
    int result = QDialog::Rejected;
    {
        EscapeWatch escape(&dialog);
        result = dialog.exec();
    }
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty() || qtb::ending())
        return std::nullopt;
    return dialog.selectedFiles().constFirst().toStdString();
}
} // namespace popup
