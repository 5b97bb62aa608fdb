// The Ports dialog: the machine's serial devices, and which one each port
// number COM1..COM4 opens, kept in the user's mapping file.
#include "platform/popup.h"
#include "platform/ports.h"
#include "platform/qt/qt_internal.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>
#include <cstdlib>
#include <vector>

namespace {
// Builds a modal dialog from two sources: the scan of serial devices, which fills a table and the
// drop-down lists, and the saved mapping, which fills the port fields. Each edit resolves that
// port again from the text on screen, so the "Opens" column shows the effect before anything is
// saved. Refresh scans again and leaves the typed text alone. Save writes all fields as one
// mapping, and the dialog closes only if that write succeeds. The arrays of widgets and the
// mapping share one index, the port number minus the first port.
constexpr int port_count = ports::last_port - ports::first_port + 1;

QString from(const std::string &text) { return QString::fromStdString(text); }

// Paths under the home folder as the user knows them: "~/.config/...".
QString shown_path(const std::string &path)
{
    // With home "/home/me", "/home/me/.config/x" becomes "~/.config/x". The slash added to home
    // keeps "/home/me2/x" from matching, and the length test leaves paths whole when home is empty
    // or just "/".
    const QString full = from(path);
    const QString home = QDir::homePath();
    if (home.length() > 1 && full.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + full.mid(home.length());
    return full;
}

// The scan's devices in the widgets' strings.
struct Device {
    QString path;
    QString description;
    QString manufacturer;
    QString serial_number;
    QStringList stable_names;
};

std::vector<Device> scan_devices()
{
    std::vector<Device> devices;
    for (const ports::Device &d : ports::devices()) {
        QStringList stable;
        for (const std::string &name : d.stable_names)
            stable << from(name);
        devices.push_back({from(d.path), from(d.description), from(d.manufacturer),
                           from(d.serial_number), stable});
    }
    return devices;
}

// Tells which rule picked the device, for the brackets in the "Opens" column. The fallback case
// leaves the switch and shares the final return, so a source without a case of its own also reads
// as "default".
QString source_words(int port, ports::Source source)
{
    switch (source) {
    case ports::Source::environment:
        return QStringLiteral("%1 is set and wins").arg(from(ports::environment_name(port)));
    case ports::Source::file:
        return QStringLiteral("mapped");
    case ports::Source::fallback:
        break;
    }
    return QStringLiteral("default");
}

class PortsDialog : public QDialog {
  public:
    // The order matters: every chooser must exist before show_opens runs, because it reads all of
    // them through typed_mapping.
    explicit PortsDialog(QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("ports_dialog"));
        setWindowTitle(QStringLiteral("Serial ports"));
        auto *layout = new QVBoxLayout(this);

        auto *devices_label = new QLabel(QStringLiteral("Serial &devices on this computer:"));
        table_ = new QTableWidget(0, 4);
        table_->setObjectName(QStringLiteral("ports_devices"));
        table_->setHorizontalHeaderLabels({QStringLiteral("Device"), QStringLiteral("Description"),
                                           QStringLiteral("Manufacturer"),
                                           QStringLiteral("Serial number")});
        table_->horizontalHeader()->setStretchLastSection(true);
        table_->verticalHeader()->hide();
        table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table_->setSelectionBehavior(QAbstractItemView::SelectRows);
        table_->setMinimumHeight(120);
        // Tab goes on to the buttons; the arrows move between the cells.
        table_->setTabKeyNavigation(false);
        devices_label->setBuddy(table_);
        layout->addWidget(devices_label);
        layout->addWidget(table_);

        auto *grid = new QGridLayout;
        grid->addWidget(new QLabel(QStringLiteral("Port")), 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("Device (pick or type a path)")), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Opens")), 0, 2);
        const ports::Mapping mapping = ports::load();
        for (int i = 0; i < port_count; ++i) {
            const int port = ports::first_port + i;
            // The ampersand makes the digit the shortcut: for port 2 the text is "COM&2", and
            // Alt+2 moves to the chooser that setBuddy names below.
            auto *name = new QLabel(QStringLiteral("COM&%1").arg(port));
            auto *chooser = new QComboBox;
            chooser->setObjectName(QStringLiteral("ports_com%1").arg(port));
            chooser->setEditable(true);
            // Pressing Enter on a typed path must not add it to the list, which holds scanned
            // devices only.
            chooser->setInsertPolicy(QComboBox::NoInsert);
            chooser->setMinimumContentsLength(28);
            // Seen only while the field is empty, which is also when the default device applies.
            chooser->lineEdit()->setPlaceholderText(
                QStringLiteral("default: %1").arg(from(ports::default_device(port))));
            chooser->lineEdit()->setClearButtonEnabled(true);
            // Set before the signal is connected, so this first text does not call show_opens
            // while later choosers are still null.
            chooser->setEditText(from(mapping[std::size_t(i)]));
            name->setBuddy(chooser);
            auto *opens = new QLabel;
            opens->setObjectName(QStringLiteral("ports_opens%1").arg(port));
            opens->setTextInteractionFlags(Qt::TextSelectableByMouse);
            grid->addWidget(name, i + 1, 0);
            grid->addWidget(chooser, i + 1, 1);
            grid->addWidget(opens, i + 1, 2);
            choosers_[std::size_t(i)] = chooser;
            opens_[std::size_t(i)] = opens;
            // The index is captured by value, since the loop variable is gone when the signal
            // arrives.
            connect(chooser, &QComboBox::editTextChanged, this, [this, i] { show_opens(i); });
        }
        grid->setColumnStretch(1, 1);
        layout->addLayout(grid);

        auto *where = new QLabel(
            QStringLiteral("Saved in %1. An empty port opens its default device; a GYROVAN_COMn "
                           "environment variable wins over both.")
                .arg(shown_path(ports::config_file()).toHtmlEscaped()));
        where->setWordWrap(true);
        where->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(where);

        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
        buttons->setObjectName(QStringLiteral("ports_buttons"));
        auto *refresh = buttons->addButton(QStringLiteral("&Refresh"), QDialogButtonBox::ResetRole);
        refresh->setObjectName(QStringLiteral("ports_refresh"));
        connect(refresh, &QPushButton::clicked, this, [this] { fill_devices(); });
        // A failed save leaves the dialog open with the typed text intact, so the user can try
        // again or cancel.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            if (save())
                accept();
        });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);

        // Filling the lists sends no edit signals and the saved texts were set before connecting,
        // so the "Opens" labels need this first pass.
        fill_devices();
        for (int i = 0; i < port_count; ++i)
            show_opens(i);
        resize(720, sizeHint().height());
    }

  private:
    // Runs at construction and on each Refresh. One scan feeds both the table and the choosers, so
    // the two agree.
    void fill_devices()
    {
        const std::vector<Device> devices = scan_devices();
        // Shrinking the count deletes the surplus rows with their items. The table owns the items
        // given to setItem and deletes the one it replaces, so a refresh leaks nothing.
        table_->setRowCount(int(devices.size()));
        for (std::size_t row = 0; row < devices.size(); ++row) {
            const Device &d = devices[row];
            // The stable names go under the path in the same cell, one to a line, which is why the
            // rows are resized to their contents afterwards.
            QString path = d.path;
            if (!d.stable_names.isEmpty())
                path += QStringLiteral("\n") + d.stable_names.join(QStringLiteral("\n"));
            const QString cells[] = {path, d.description, d.manufacturer, d.serial_number};
            for (int column = 0; column < 4; ++column)
                table_->setItem(int(row), column, new QTableWidgetItem(cells[column]));
        }
        table_->resizeColumnsToContents();
        table_->resizeRowsToContents();

        // The choices follow the devices; what the user typed stays.
        for (QComboBox *chooser : choosers_) {
            // Must be read before clear(), which empties the edit field too. Adding the first item
            // to an empty list would then put that device's path in the field, so the typed text
            // is put back last.
            const QString typed = chooser->currentText();
            // Holds back editTextChanged during the rebuild, so the label does not follow the
            // passing texts. The text ends as it began, but the label is not resolved again here.
            QSignalBlocker quiet(chooser);
            chooser->clear();
            for (const Device &d : devices) {
                QString tip = d.description;
                if (!d.manufacturer.isEmpty())
                    tip += QStringLiteral(", ") + d.manufacturer;
                // A device with two stable names gives three entries, each with the same tooltip,
                // set on the entry just added at count() - 1.
                chooser->addItem(d.path);
                chooser->setItemData(chooser->count() - 1, tip, Qt::ToolTipRole);
                for (const QString &stable : d.stable_names) {
                    chooser->addItem(stable);
                    chooser->setItemData(chooser->count() - 1, tip, Qt::ToolTipRole);
                }
            }
            chooser->setEditText(typed);
        }
    }

    // Takes what is on screen, saved or not. Spaces around a path are trimmed, so a field of
    // blanks counts as empty.
    ports::Mapping typed_mapping() const
    {
        ports::Mapping mapping;
        for (int i = 0; i < port_count; ++i)
            mapping[std::size_t(i)] =
                choosers_[std::size_t(i)]->currentText().trimmed().toStdString();
        return mapping;
    }

    // Resolves with the whole unsaved mapping and the current environment. getenv gives null for
    // an unset variable, and that null is passed on as it is.
    void show_opens(int i)
    {
        const int port = ports::first_port + i;
        const ports::Choice choice = ports::resolve(
            port, std::getenv(ports::environment_name(port).c_str()), typed_mapping());
        opens_[std::size_t(i)]->setText(QStringLiteral("%1 (%2)").arg(
            shown_path(choice.device), source_words(port, choice.source)));
    }

    // Returns false after telling the user about the failure, and the caller uses that to keep the
    // dialog open.
    bool save()
    {
        if (ports::save(typed_mapping()))
            return true;
        popup::message("Error", "The port numbers cannot be saved to " + ports::config_file() +
                                    "\nCheck that the folder can be written.");
        return false;
    }

    // Plain pointers, not owned here: the layouts make these widgets children of the dialog, which
    // deletes them.
    QTableWidget *table_ = nullptr;
    std::array<QComboBox *, port_count> choosers_{};
    std::array<QLabel *, port_count> opens_{};
};
} // namespace

// Blocks in exec() until the dialog closes. A new dialog is built each time, so the mapping and
// devices are read afresh and cancelled edits are forgotten.
void ui::show_ports_dialog()
{
    // Told to end, nobody is there to edit the mapping.
    if (qtb::ending())
        return;
    PortsDialog dialog(qtb::opener());
    dialog.exec();
}
