// CUtility: joining a download's block files and checking the result
// (MergedElement), each failure logged here once.
#include "CUtility.h"
#include "MergedElement.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"

bool CUtility::Merge(QList<TransferBlockInfo> blocks,
                     TransferElementInfo *element,
                     const std::atomic_bool *quit,
                     MergedDigest *digest,
                     MergeFailure *failure)
{
    // Works on the caller's own element, so what the merge records in it is visible after the
    // return. The outcome is logged before it is reduced to a bool, which keeps the reason
    // available when the caller passes no failure.
    const MergeFailure result = MergedElement::Merge(blocks, element, quit, digest);
    result.Log("merge");
    if (failure)
        *failure = result;
    return !result.Failed();
}

bool CUtility::IntegrityVerify(int direction,
                               QString taskId,
                               TransferElementInfo element,
                               const std::atomic_bool *quit,
                               MergedDigest *merged,
                               MergeFailure *failure)
{
    // Only downloads are checked; any other direction carries a default MergeFailure through the
    // same logging and return. The element is a copy here, so nothing done to it reaches the
    // caller.
    const MergeFailure result = direction == TRANSFER_DOWNLOAD
                                    ? MergedElement::Check(taskId, element, quit, merged)
                                    : MergeFailure();
    result.Log("integrity check");
    if (failure)
        *failure = result;
    return !result.Failed();
}
