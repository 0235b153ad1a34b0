/*
 * Answers the passport host's request for phone dial codes from two fixed tables. List turns both
 * into JSON arrays, and the route wraps them as data with state 1, or replies with state 0 when
 * the form has no lang. The value of lang is not used further, so the names are the same for any
 * language.
 */
#include "FakeCountries.h"

#include "FakeService.h"

#include <QJsonArray>

namespace {
// The strings are literals that live as long as the program, so bare pointers are enough. A dial
// code does not identify a row, as 1 is both the United States in kCommon and Canada in kAll; the
// iso code does.
struct Country
{
    int code;
    const char *name;
    const char *iso;
    // First letter of the name in pinyin: 日本 (Riben) is under R.
    char word;
};

// The common countries are left out of "all", as the service does.
const Country kCommon[] = {
    {86, "中国", "CN", 'Z'},
    {852, "中国香港", "HK", 'Z'},
    {853, "中国澳门", "MO", 'Z'},
    {886, "中国台湾", "TW", 'Z'},
    {1, "美国", "US", 'M'},
    {81, "日本", "JP", 'R'},
    {82, "韩国", "KR", 'H'},
    {65, "新加坡", "SG", 'X'},
};

// Rows are kept in the order of word, and the reply keeps the order of the table. A new country
// goes into its letter's group, and into one of the two tables only.
const Country kAll[] = {
    {355, "阿尔巴尼亚", "AL", 'A'},
    {54, "阿根廷", "AR", 'A'},
    {971, "阿联酋", "AE", 'A'},
    {20, "埃及", "EG", 'A'},
    {353, "爱尔兰", "IE", 'A'},
    {61, "澳大利亚", "AU", 'A'},
    {43, "奥地利", "AT", 'A'},
    {55, "巴西", "BR", 'B'},
    {32, "比利时", "BE", 'B'},
    {48, "波兰", "PL", 'B'},
    {45, "丹麦", "DK", 'D'},
    {49, "德国", "DE", 'D'},
    {7, "俄罗斯", "RU", 'E'},
    {33, "法国", "FR", 'F'},
    {63, "菲律宾", "PH", 'F'},
    {358, "芬兰", "FI", 'F'},
    {31, "荷兰", "NL", 'H'},
    {1, "加拿大", "CA", 'J'},
    {855, "柬埔寨", "KH", 'J'},
    {856, "老挝", "LA", 'L'},
    {60, "马来西亚", "MY", 'M'},
    {52, "墨西哥", "MX", 'M'},
    {27, "南非", "ZA", 'N'},
    {47, "挪威", "NO", 'N'},
    {351, "葡萄牙", "PT", 'P'},
    {46, "瑞典", "SE", 'R'},
    {41, "瑞士", "CH", 'R'},
    {966, "沙特阿拉伯", "SA", 'S'},
    {1784, "圣文森特和格林纳丁斯", "VC", 'S'},
    {66, "泰国", "TH", 'T'},
    {90, "土耳其", "TR", 'T'},
    {34, "西班牙", "ES", 'X'},
    {64, "新西兰", "NZ", 'X'},
    {39, "意大利", "IT", 'Y'},
    {91, "印度", "IN", 'Y'},
    {62, "印度尼西亚", "ID", 'Y'},
    {44, "英国", "GB", 'Y'},
    {84, "越南", "VN", 'Y'},
    {56, "智利", "CL", 'Z'},
};

// Taking the array by reference lets N be deduced, so a table can grow with no count to update.
template<std::size_t N>
QJsonArray ToArray(const Country (&countries)[N])
{
    QJsonArray array;
    for (const Country &country : countries) {
        array.append(QJsonObject{{QStringLiteral("code"), country.code},
                                 {QStringLiteral("name"), QString::fromUtf8(country.name)},
                                 {QStringLiteral("ios2"), QString::fromLatin1(country.iso)},
                                 {QStringLiteral("word"), QString(QLatin1Char(country.word))}});
    }
    return array;
}
} // namespace

QJsonObject FakeCountries::List()
{
    return {{QStringLiteral("cy"), ToArray(kCommon)}, {QStringLiteral("all"), ToArray(kAll)}};
}

void FakeCountries::AddRoutes(FakeService &service)
{
    service.AddRoute(
        "POST",
        "passport",
        "/app/1.0/windows/1.0/check/countries",
        [](const FakeRequest &request, FakeReply &reply) {
            if (request.form.value(QStringLiteral("lang")).isEmpty()) {
                reply.SetJson({{QStringLiteral("state"), 0},
                               {QStringLiteral("message"), QStringLiteral("缺少参数")}});
                return;
            }
            reply.SetJson({{QStringLiteral("state"), 1}, {QStringLiteral("data"), List()}});
        },
        FakeService::Access::Open);
}
