/*
 * Builds a row of checkable buttons whose ids in the button group are their indices in items_,
 * which is how a click or a checked button leads back to a tag. A click marks the segment first
 * and then reports its tag, while setCurrentTag moves the mark without reporting anything. Tags
 * should be distinct, since lookups go by tag.
 */
#include "widgets/SegmentedPicker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace lanternmoth {

SegmentedPicker::SegmentedPicker(const QString& label, std::vector<Item> items, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), group_(new QButtonGroup(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (!label.isEmpty())
        layout->addWidget(new QLabel(label, this));
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        auto* button = new QToolButton(this);
        button->setText(items_[i].title);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The index serves as the id, so items_ must keep its order and size for as long as the
        // buttons exist.
        group_->addButton(button, i);
        segments->addWidget(button);
    }
    layout->addLayout(segments, 1);
    // idClicked answers to clicks and not to setChecked, so an owner may call setCurrentTag from
    // its handler without starting a loop.
    connect(group_, &QButtonGroup::idClicked, this,
            [this](int id) { emit tagChosen(items_[static_cast<std::size_t>(id)].tag); });
}

void SegmentedPicker::setCurrentTag(const QString& tag) {
    // An exclusive group keeps one button checked; unmarking all needs it lifted for a moment.
    group_->setExclusive(false);
    for (int i = 0; i < static_cast<int>(items_.size()); ++i)
        group_->button(i)->setChecked(items_[static_cast<std::size_t>(i)].tag == tag);
    group_->setExclusive(true);
}

QString SegmentedPicker::currentTag() const {
    // checkedId() is -1 while no button is checked, which must not reach items_ as an index.
    const int id = group_->checkedId();
    return id < 0 ? QString() : items_[static_cast<std::size_t>(id)].tag;
}

// Gives the first match, or null when no segment carries the tag, so callers have to test the
// result.
QAbstractButton* SegmentedPicker::segment(const QString& tag) const {
    for (int i = 0; i < static_cast<int>(items_.size()); ++i)
        if (items_[static_cast<std::size_t>(i)].tag == tag)
            return group_->button(i);
    return nullptr;
}

} // namespace lanternmoth
