/*
 * Creates models without a QObject parent, so no parent deletes them.
 */
#include "CData.h"

CData::CData()
    : QObject(nullptr)
{}

CData::~CData() = default;
