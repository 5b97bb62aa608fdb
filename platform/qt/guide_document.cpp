// A page of HTML (the program's own user guide) as a screen reader browses a
// document: its text to read by line and word, and its headings and links as
// parts to go through one by one; pressing a link follows it.
#include "platform/qt/qt_internal.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <vector>

namespace {
struct Part {
    QAccessible::Role role; // Heading or Link
    QString text;
    QString href; // links
    int start = 0, end = 0;
};

// The headings and links of the page, in reading order.
std::vector<Part> parts_of(const QTextDocument *doc)
{
    std::vector<Part> parts;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0) {
            parts.push_back({QAccessible::Heading,
                             block.text().trimmed(),
                             {},
                             block.position(),
                             block.position() + block.length() - 1});
            continue;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid() || !f.charFormat().isAnchor() || f.charFormat().anchorHref().isEmpty())
                continue;
            const QString href = f.charFormat().anchorHref();
            // a link split over fragments (a bold word inside) is one link
            if (!parts.empty() && parts.back().role == QAccessible::Link &&
                parts.back().href == href && parts.back().end == f.position()) {
                parts.back().text += f.text();
                parts.back().end = f.position() + f.length();
                continue;
            }
            parts.push_back(
                {QAccessible::Link, f.text(), href, f.position(), f.position() + f.length()});
        }
    }
    return parts;
}

class PageDocument;

// One heading or link: no widget of its own, so it lives as long as the
// page's list of parts.
class PagePart : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    PagePart(PageDocument *page, Part part) : page_(page), part_(std::move(part)) {}
    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return part_.text;
        if (t == QAccessible::Value && part_.role == QAccessible::Link)
            return part_.href;
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return part_.role; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        s.linked = part_.role == QAccessible::Link;
        s.focusable = part_.role == QAccessible::Link;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ActionInterface && part_.role == QAccessible::Link)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &action) override;
    const Part &part() const { return part_; }

  private:
    PageDocument *page_;
    Part part_;
};

class PageDocument : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit PageDocument(QTextBrowser *page) : QAccessibleWidget(page, QAccessible::Document) {}
    ~PageDocument() override { drop_parts(); }

    QTextBrowser *page() const { return static_cast<QTextBrowser *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && !page()->accessibleName().isEmpty())
            return page()->accessibleName();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    int childCount() const override { return static_cast<int>(parts().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const auto &p = parts();
        return index >= 0 && index < static_cast<int>(p.size())
                   ? QAccessible::accessibleInterface(p[static_cast<std::size_t>(index)])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto &p = parts();
        for (std::size_t i = 0; i < p.size(); ++i)
            if (QAccessible::accessibleInterface(p[i]) == child)
                return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    // the text, read as it shows
    QString text(int start, int end) const override
    {
        const QString all = page()->document()->toPlainText();
        return all.mid(start, end - start);
    }
    int characterCount() const override { return page()->document()->characterCount() - 1; }
    int cursorPosition() const override { return page()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor c = page()->textCursor();
        c.setPosition(position);
        page()->setTextCursor(c);
    }
    int selectionCount() const override { return page()->textCursor().hasSelection() ? 1 : 0; }
    void selection(int index, int *start, int *end) const override
    {
        const QTextCursor c = page()->textCursor();
        *start = index == 0 && c.hasSelection() ? c.selectionStart() : 0;
        *end = index == 0 && c.hasSelection() ? c.selectionEnd() : 0;
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override
    {
        QTextCursor c = page()->textCursor();
        c.clearSelection();
        page()->setTextCursor(c);
    }
    void setSelection(int, int start, int end) override
    {
        QTextCursor c = page()->textCursor();
        c.setPosition(start);
        c.setPosition(end, QTextCursor::KeepAnchor);
        page()->setTextCursor(c);
    }
    QRect characterRect(int offset) const override
    {
        QTextCursor c(page()->document());
        c.setPosition(offset);
        const QRect r = page()->cursorRect(c);
        return QRect(page()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return page()->cursorForPosition(page()->viewport()->mapFromGlobal(point)).position();
    }
    void scrollToSubstring(int start, int) override
    {
        QTextCursor c(page()->document());
        c.setPosition(start);
        page()->setTextCursor(c);
        page()->ensureCursorVisible();
    }
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = offset;
        *end = offset;
        return {};
    }

    // Where a part shows on the screen.
    QRect rect_of(const Part &part) const
    {
        QTextCursor from(page()->document());
        from.setPosition(part.start);
        QTextCursor to(page()->document());
        to.setPosition(part.end);
        const QRect r = page()->cursorRect(from).united(page()->cursorRect(to));
        return QRect(page()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    void follow(const QString &href)
    {
        if (href.startsWith(QLatin1Char('#')))
            page()->scrollToAnchor(href.mid(1));
        else
            page()->setSource(page()->source().resolved(QUrl(href)));
    }

  private:
    // Made again whenever the page shows other content.
    const std::vector<QAccessible::Id> &parts() const
    {
        const QTextDocument *doc = page()->document();
        if (doc != made_for_ || doc->revision() != revision_) {
            auto *self = const_cast<PageDocument *>(this);
            self->drop_parts();
            for (Part &p : parts_of(doc))
                self->ids_.push_back(
                    QAccessible::registerAccessibleInterface(new PagePart(self, std::move(p))));
            self->made_for_ = doc;
            self->revision_ = doc->revision();
        }
        return ids_;
    }
    void drop_parts()
    {
        for (QAccessible::Id id : ids_)
            QAccessible::deleteAccessibleInterface(id);
        ids_.clear();
    }

    std::vector<QAccessible::Id> ids_;
    const QTextDocument *made_for_ = nullptr;
    int revision_ = -1;
};

bool PagePart::isValid() const { return page_ && page_->isValid(); }
QAccessibleInterface *PagePart::parent() const { return page_; }
QRect PagePart::rect() const { return page_->rect_of(part_); }
void PagePart::doAction(const QString &action)
{
    if (action == pressAction() && part_.role == QAccessible::Link)
        page_->follow(part_.href);
}
} // namespace

namespace qtb {
QAccessibleInterface *page_interface(QObject *object)
{
    auto *page = qobject_cast<QTextBrowser *>(object);
    return page ? new PageDocument(page) : nullptr;
}
} // namespace qtb
