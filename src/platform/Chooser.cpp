#include "platform/Chooser.h"

#include <QAbstractItemView>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QWheelEvent>

#include "core/SecretText.h"

// The rows of a chooser. Its list view searches them with the text typed so far, which the view
// keeps in a buffer of its own and hands to match(). Holding a share of that text here, the view
// never changes it in place (an added letter makes it a new copy), so every buffer that held it
// ends here, and is overwritten as it goes.
class ChooserRowsModel final : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    ~ChooserRowsModel() override { SecretText::Wipe(m_search); }

    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override
    {
        QString search = value.toString();
        SecretText::Wipe(m_search);
        m_search = search;
        return QStandardItemModel::match(start, role, value, hits, flags);
    }

    void ForgetSearch() { SecretText::Wipe(m_search); }

private:
    mutable QString m_search;
};

Chooser::Chooser(QWidget* parent) : QComboBox(parent), m_rows(new ChooserRowsModel(this))
{
    setModel(m_rows);
    setFocusPolicy(Qt::StrongFocus);
}

void Chooser::ForgetSearch()
{
    // An empty search makes the view let go of its text; only a view with rows searches.
    const QSignalBlocker quiet(this);
    const bool empty = count() == 0;
    if (empty) addItem(QString());
    view()->keyboardSearch(QString());
    if (empty) clear();
    m_rows->ForgetSearch();
}

void Chooser::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
