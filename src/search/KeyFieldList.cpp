#include "KeyFieldList.h"

#include "platform/CodePage.h"
#include "store/BrowseCursor.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace qiv {

void FillKeyFieldList(QComboBox* list, const CatalogSession& cat, const BrowseCursor& cursor)
{
    int chosen = -1;
    {
        // Adding the first item selects it on its own; the selection below is
        // the one that counts.
        const QSignalBlocker quiet(list);
        list->clear();
        for (int i = 0; i < kFieldCount; ++i) {
            const FieldDef& field = cat.Fields[static_cast<size_t>(i)];
            if (!IsKeyField(field.Attr))
                continue;
            list->addItem(fromAnsi(field.Name), i);
            if (i == cursor.KeyField)
                chosen = list->count() - 1;
        }
        list->setCurrentIndex(-1);
    }
    if (chosen < 0 && list->count() > 0)
        chosen = 0;
    if (chosen >= 0)
        list->setCurrentIndex(chosen);
}

} // namespace qiv
