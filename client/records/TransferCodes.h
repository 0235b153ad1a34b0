#pragma once

// The status values live with the rules that move them.
#include "TransferLifecycle.h"

// Directions of the transfer engine, in every record, store, queue and thread id.
constexpr int TRANSFER_DOWNLOAD = 0;
constexpr int TRANSFER_UPLOAD = 1;

// The list of its task an element is in (the store's column "elementtype").
constexpr int ELEMENT_LIST_FINISHED = 1;
constexpr int ELEMENT_LIST_FAILED = 2;
constexpr int ELEMENT_LIST_PENDING = 3;

// User operations on tasks.
constexpr int OPERATE_READY = 1;
constexpr int OPERATE_STOP = 2;
constexpr int OPERATE_REMOVE = 3;

// An operation with this id applies to every task of its direction.
inline constexpr char ALL_TASKS_ID[] = "$Vyn$";
// Appended to the id of a document-preview download or of an upload the main
// window follows; generated ids hold only braces, hex digits and dashes.
inline constexpr char SPECIAL_TASK_MARK[] = "pdf";

// Error codes of tasks, elements and blocks. Up to 0x4000 they are single bits,
// and a failed element may carry the OR of its blocks' errors.
constexpr int TRANSFER_ERROR_NONE = 0;
constexpr int TRANSFER_ERROR_OVER_5G = 0x1;
constexpr int TRANSFER_ERROR_INIT = 0x2;
constexpr int TRANSFER_ERROR_DATA_CHECK = 0x4;
constexpr int TRANSFER_ERROR_NETWORK = 0x8;
constexpr int TRANSFER_ERROR_FILE_OPEN = 0x10;
constexpr int TRANSFER_ERROR_FILE_WRITE = 0x20;
constexpr int TRANSFER_ERROR_BLOCK_CHECK = 0x40;
constexpr int TRANSFER_ERROR_MERGE = 0x80;
constexpr int TRANSFER_ERROR_INTEGRITY = 0x100;
constexpr int TRANSFER_ERROR_CREATE_FOLDER = 0x200;
constexpr int TRANSFER_ERROR_NO_RESPONSE = 0x400;
constexpr int TRANSFER_ERROR_SEGMENT_NUMBER = 0x800;
constexpr int TRANSFER_ERROR_SEGMENT_TRANSFER = 0x1000;
constexpr int TRANSFER_ERROR_TRANSFER = 0x2000;
constexpr int TRANSFER_ERROR_PARAMETER_MISSING = 0x4000;
constexpr int TRANSFER_ERROR_NO_SPACE = 0x8001;
constexpr int TRANSFER_ERROR_TOO_MANY_FILES = 0x8002;
constexpr int TRANSFER_ERROR_SIZE_LIMIT = 0x8003;
constexpr int TRANSFER_ERROR_NO_PARAMETERS = 0x8004;
constexpr int TRANSFER_ERROR_FILE_MISSING = 0x8005;
constexpr int TRANSFER_ERROR_FOLDER_LISTING = 0x8006;
constexpr int TRANSFER_ERROR_VIOLATION = 0x8007;
constexpr int TRANSFER_ERROR_IN_REVIEW = 0x8008;

// The errorcode beside TRANSFER_ERROR_TRANSFER of an upload element whose
// multipart upload object storage no longer knows (its 404, NoSuchUpload).
constexpr int UPLOAD_ERRORCODE_GONE = 404;
// The errorcode of an upload whose assembled file is not the one its SHA-1
// named: the broker's callback refuses it with this code, and object
// storage's refusal of the announced digest is kept the same way.
constexpr int UPLOAD_ERRORCODE_DIGEST = 409;
// The errorcode beside TRANSFER_ERROR_MERGE of an upload whose file is no
// longer the size its parts were planned for (cut, emptied or grown): no
// part more is sent, and it is planned again at the file's new size.
constexpr int UPLOAD_ERRORCODE_RESIZED = 412;
