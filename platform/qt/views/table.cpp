// Table controls: a model over rows the program keeps, polled while shown, so
// a stream of rows reaches the screen a few times a second and never row by row.
// A following table keeps its newest row in view; the user's scrolling up or
// selecting stops the following and End brings it back, each told to the
// table's callback as a commit.
#include "platform/qt/qt_internal.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <map>

namespace {
// Often enough to look live, seldom enough that a flood costs little.
constexpr int poll_ms = 100;

class RowsModel : public QAbstractTableModel {
  public:
    RowsModel(QTableView *view, qtb::Control *control)
        : QAbstractTableModel(view), view_(view), control_(control), timer_(new QTimer(this))
    {
        timer_->setInterval(poll_ms);
        QObject::connect(timer_, &QTimer::timeout, this, [this] { refresh(); });
        // Polled only while on screen: a hidden list must not wake an idle program.
        view_->installEventFilter(this);
        // Only the user's own moves: the program's scrolling to the bottom
        // triggers no slider action.
        QObject::connect(view_->verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
                         [this](int action) { scrolled(action); });
    }

    // The selection model comes with the model, so it is watched once both are set.
    void watch_selection()
    {
        QObject::connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                         [this] {
                             if (!quiet_selection_ && view_->selectionModel()->hasSelection())
                                 user_set_following(false);
                         });
    }

    void set_source(const TableSource *source)
    {
        beginResetModel();
        source_ = source;
        take_counts();
        endResetModel();
    }

    void set_following(bool following)
    {
        following_ = following;
        if (following) {
            // Following again lets go of the rows a selection held.
            quiet_selection_ = true;
            view_->clearSelection();
            quiet_selection_ = false;
        }
        refresh();
        if (following)
            view_->scrollToBottom();
    }

    bool following() const { return following_; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(end_ - first_);
    }

    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !source_ ? 0 : source_->columns;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!source_ || !index.isValid())
            return {};
        const std::uint64_t row = first_ + std::uint64_t(index.row());
        if (role == Qt::DisplayRole)
            return QString::fromStdString(source_->cell(row, index.column()));
        if (role == Qt::ForegroundRole && source_->marked && source_->marked(row))
            return QColor(0xc0, 0x00, 0x00);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (!source_ || orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= source_->columns)
            return {};
        return QString::fromUtf8(source_->headers[section]);
    }

    // Header line and the chosen rows, tab-separated.
    QString text_of(const std::vector<std::uint64_t> &rows) const
    {
        QString out;
        if (!source_)
            return out;
        for (int c = 0; c < source_->columns; ++c)
            out += (c ? QStringLiteral("\t") : QString()) + QString::fromUtf8(source_->headers[c]);
        out += QLatin1Char('\n');
        for (std::uint64_t row : rows) {
            for (int c = 0; c < source_->columns; ++c)
                out += (c ? QStringLiteral("\t") : QString()) +
                       QString::fromStdString(source_->cell(row, c));
            out += QLatin1Char('\n');
        }
        return out;
    }

    std::vector<std::uint64_t> chosen_rows() const
    {
        std::vector<std::uint64_t> rows;
        for (const QModelIndex &i : view_->selectionModel()->selectedRows())
            rows.push_back(first_ + std::uint64_t(i.row()));
        std::sort(rows.begin(), rows.end());
        if (rows.empty())
            for (std::uint64_t r = first_; r < end_; ++r)
                rows.push_back(r);
        return rows;
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == view_ && e->type() == QEvent::Show) {
            timer_->start();
            refresh();
            // The rows are laid out after the show; the newest comes into view then.
            QTimer::singleShot(0, view_, [this] {
                if (following_)
                    view_->scrollToBottom();
            });
        } else if (watched == view_ && e->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent *>(e)->key() == Qt::Key_End) {
            user_set_following(true);
            return true;
        } else if (watched == view_ && e->type() == QEvent::Hide) {
            timer_->stop();
        } else if (watched == view_ && e->type() == QEvent::FocusIn && following_) {
            // Browsing by keyboard starts at the newest row, as the table
            // shows it, without selecting (which would stop the following).
            refresh();
            if (rowCount() > 0)
                view_->selectionModel()->setCurrentIndex(index(rowCount() - 1, 0),
                                                         QItemSelectionModel::NoUpdate);
        }
        return false;
    }

  private:
    void scrolled(int action)
    {
        const QScrollBar *bar = view_->verticalScrollBar();
        const bool up =
            action == QAbstractSlider::SliderSingleStepSub ||
            action == QAbstractSlider::SliderPageStepSub ||
            action == QAbstractSlider::SliderToMinimum ||
            (action == QAbstractSlider::SliderMove && bar->sliderPosition() < bar->maximum());
        if (up && following_)
            user_set_following(false);
    }

    void user_set_following(bool following)
    {
        if (following == following_ && !following)
            return;
        set_following(following);
        if (control_)
            qtb::user_commit(*control_);
    }

    void take_counts()
    {
        if (!source_) {
            first_ = end_ = 0;
            return;
        }
        generation_ = source_->generation();
        revision_ = source_->revision();
        first_ = source_->dropped();
        end_ = std::max(first_, source_->appended());
    }

    void refresh()
    {
        if (!source_ || !following_ || !view_->isVisible())
            return;
        if (source_->revision() == revision_)
            return;
        const std::uint64_t first = source_->dropped();
        const std::uint64_t end = source_->appended();
        if (source_->generation() != generation_ || first > end_ || first < first_ || end < end_) {
            set_source(source_);
        } else {
            if (first > first_) {
                beginRemoveRows({}, 0, int(first - first_) - 1);
                first_ = first;
                endRemoveRows();
            }
            if (end > end_) {
                beginInsertRows({}, int(end_ - first_), int(end - first_) - 1);
                end_ = end;
                endInsertRows();
            }
            revision_ = source_->revision();
            // Only the rows on screen repaint.
            if (end_ > first_)
                emit dataChanged(index(0, 0), index(int(end_ - first_) - 1, columnCount() - 1));
        }
        view_->scrollToBottom();
    }

    QTableView *view_;
    qtb::Control *control_;
    QTimer *timer_;
    bool quiet_selection_ = false;
    const TableSource *source_ = nullptr;
    bool following_ = true;
    std::uint64_t generation_ = 0;
    std::uint64_t revision_ = 0;
    std::uint64_t first_ = 0;
    std::uint64_t end_ = 0;
};

std::map<const qtb::Control *, RowsModel *> models;

// The model of a made table (a read never makes its panel).
RowsModel *model_of(const Ctrl &c)
{
    qtb::Control *bound = qtb::entry(c);
    auto it = bound ? models.find(bound) : models.end();
    return it == models.end() ? nullptr : it->second;
}
} // namespace

namespace qtb {
void make_table(Control &c)
{
    auto *view = static_cast<QTableView *>(c.widget);
    // Fixed row heights keep 100 000 rows as cheap as a screenful.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setWordWrap(false);
    models[&c] = new RowsModel(view, &c);
    view->setModel(models[&c]);
    models[&c]->watch_selection();
    if (c.table_source)
        models[&c]->set_source(*c.table_source);
    if (c.following)
        models[&c]->set_following(*c.following);
    // Tab leaves the table for the next control; the arrows move between cells.
    view->setTabKeyNavigation(false);
}
} // namespace qtb

void ui::set_table_source(const Ctrl &table, const TableSource *source)
{
    qtb::Control *kept = qtb::entry(table);
    if (!kept)
        return;
    kept->table_source = source;
    if (kept->widget)
        if (RowsModel *m = model_of(table))
            m->set_source(source);
}

void ui::set_table_following(const Ctrl &table, bool following)
{
    qtb::Control *kept = qtb::entry(table);
    if (!kept)
        return;
    kept->following = following;
    if (kept->widget)
        if (RowsModel *m = model_of(table))
            m->set_following(following);
}

bool ui::table_following(const Ctrl &table)
{
    if (RowsModel *m = model_of(table))
        return m->following();
    // a table not made yet follows unless told otherwise
    const qtb::Control *kept = qtb::entry(table);
    return !kept || kept->following.value_or(true);
}

void ui::copy_table_rows(const Ctrl &table)
{
    if (RowsModel *m = model_of(table))
        QApplication::clipboard()->setText(m->text_of(m->chosen_rows()));
}
