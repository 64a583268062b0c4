/*
 * Loads the level-2 regions from the region database in two passes. The workcitycity rows map each
 * padded level-1 id to its name. Each workcityprovince row then becomes a DemoRegion whose parent
 * name is looked up in that map. Text is read as GBK and stored as UTF-8.
 */
#include "tools/demo-service/demo_region_loader.h"

#include <map>

#include "regions/catalogue/record_set.h"
#include "regions/catalogue/region_database.h"
#include "text/gbk.h"
#include "text/text.h"

namespace miyoutong::demo {

namespace {

constexpr const char* kPassword = "qwvxkz5.zzq";

// The level-2 rows name their parent by the level-1 id padded to two digits ("05"), the way the
// program builds its lookup key.
std::string ParentKeyOf(const std::string& levelOneId) {
    // For example, "5" becomes 5, then "5", then "05"; "12" stays "12".
    std::string key = DecimalText(TextToInt(levelOneId));
    if (key.size() < 2) {
        key.insert(0, "0");
    }
    return key;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    // Strips spaces and tabs from both ends; a field made only of those characters gives an empty
    // string.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<std::vector<DemoRegion>> LoadDemoRegions(const std::string& path,
                                                       std::string* error) {
    RegionDatabase database;
    if (!database.Open(path, kPassword)) {
        if (error != nullptr) {
            *error = "cannot open the region database " + path + ": " + database.Failure();
        }
        return std::nullopt;
    }
    RecordSet records;
    records.Bind(database);

    std::map<std::string, std::string> provinceNames;
    // If this query fails, the map stays empty and every region loads without a province name.
    if (records.Open("select * from workcitycity order by id ASC")) {
        for (int i = records.RowCount(); i > 0; --i) {
            // A repeated key keeps the name from the last such row in id order.
            provinceNames[ParentKeyOf(records.FieldText("workcitycityid"))] =
                GbkToUtf8(records.FieldText("workcitycity"));
            records.MoveNext();
        }
        records.Close();
    }

    std::vector<DemoRegion> regions;
    if (records.Open("select * from workcityprovince order by id ASC")) {
        for (int i = records.RowCount(); i > 0; --i) {
            DemoRegion region;
            region.code = Trimmed(records.FieldText("workcityprovinceid"));
            // The key is only trimmed, so it matches only when stored in the two-digit form
            // ParentKeyOf builds; an unmatched region keeps an empty province name.
            region.parentKey = Trimmed(records.FieldText("workcitycityid"));
            region.cityName = GbkToUtf8(records.FieldText("workcityprovince"));
            const auto province = provinceNames.find(region.parentKey);
            if (province != provinceNames.end()) {
                region.provinceName = province->second;
            }
            if (!region.code.empty()) {
                regions.push_back(std::move(region));
            }
            records.MoveNext();
        }
        records.Close();
    }
    // An empty list counts as failure, including when the second query could not be opened.
    if (regions.empty()) {
        if (error != nullptr) {
            *error = "no level-2 regions in " + path;
        }
        return std::nullopt;
    }
    return regions;
}

}  // namespace miyoutong::demo
