#pragma once

// The companion programs: the file name that also starts their lock files,
// the id their lock files and local servers carry, and the crash-report name.
enum class CompanionProgram { Player, Music, Photo, DocViewer, Support };

struct CompanionInfo
{
    const char *name;
    const char *appId;
    // Null: the message client writes no crash report.
    const char *reportPattern;
};

const CompanionInfo &CompanionInfoOf(CompanionProgram program);

// The main client's file name, its lock file's prefix.
inline constexpr const char *kMainProgramName = "Vyn";
