#pragma once

#include <QString>

// Ids that stand for a folder where a list is no folder of the drive. A
// folder id of the service never holds "_": the loaders tell these apart by it.
inline constexpr const char *SearchFolderId = "000_Vyn";
inline constexpr const char *ShareFolderId = "111_Vyn";
inline constexpr const char *RecycleFolderId = "222_Vyn";
// Starred items, or the items of one kind, under a folder.
inline constexpr const char *FilterFolderId = "555_Vyn";
inline constexpr const char *ReceiveFolderId = "666_Vyn";
inline constexpr const char *LinkTaskFolderId = "777_Vyn";
// Ends the key of a search by label: the label's id, then the marker.
inline constexpr const char *LabelSearchMarker = "#*&Lable!~#";
// The filter type of the starred list; 1 to 6 are the file kinds.
inline constexpr int StarredFilterType = 100;

// The page of a folder, search or list that a view asks the file-system
// thread for; copied whole.
struct FileListRequest
{
    // A folder id ("0" the root) or one of the ids above.
    QString cid = QStringLiteral("0");
    int page = 0;
    // The folder a search or filter looks in.
    QString scopeId;
    QString key;
    int filterType = 0;
    // The files page's own (1 list, 2 thumbnails, 3 columns); 0 where no view
    // made the request. The loaders never read it.
    int viewMode = 0;
};
