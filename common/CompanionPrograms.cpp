/*
 * Looks a companion up by the enum's numeric value, so the rows must keep the enum's order. Each
 * report pattern takes one string, then six integers.
 */
#include "CompanionPrograms.h"

#include "AppIds.h"

const CompanionInfo &CompanionInfoOf(CompanionProgram program)
{
    static const CompanionInfo table[] = {
        {"VynPlayer", AppIds::kPlayer, "%s-%04d%02d%02d-%02d%02d%02d-Vynplayer.dmp"},
        {"VynMusic", AppIds::kMusic, "%s-%04d%02d%02d-%02d%02d%02d-music.dmp"},
        {"VynPhoto", AppIds::kPhoto, "%s-%04d%02d%02d-%02d%02d%02d-photo.dmp"},
        {"VynDocViewer", AppIds::kDocViewer, "%s-%04d%02d%02d-%02d%02d%02d-doc.dmp"},
        {"VynSupport", AppIds::kSupport, nullptr},
    };
    return table[static_cast<int>(program)];
}
