#include "restore_plan.h"

#include "iso15693/block_security_decoder.h"

QList<BlockAction> PlanBlocks(const TagDump& dump, const QList<int>& security,
                              const QList<BlockData>& held, bool all) {
    QList<BlockAction> plan;
    plan.reserve(dump.blocks.size());
    for (qsizetype block = 0; block < dump.blocks.size(); ++block) {
        const bool same = held.at(block).data == dump.blocks.at(block).data;
        if ((security.at(block) & kBlockLockedBit) != 0)
            plan.append(same ? BlockAction::Unchanged : BlockAction::LockedDiffers);
        else
            plan.append(same && !all ? BlockAction::Unchanged : BlockAction::Write);
    }
    return plan;
}
