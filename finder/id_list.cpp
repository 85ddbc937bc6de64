#include "finder/id_list.h"

bool IdList::Append(const QString& id) {
    if (IsFull() || id.size() > kMaxIdLength)
        return false;
    m_ids.append(id);
    return true;
}
