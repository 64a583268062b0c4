/*
 * Reads the search options from the window into decimal query values and assembles the search URL
 * prefix from them. CollectSearchCriteria derives the region value through RegionValue and reads
 * the other options as item values. BuildSearchUrl writes these values as query parameters and
 * ends with an open currentpage parameter, which the page walk completes.
 */
#include "search/search_query.h"

#include "text/text.h"

namespace miyoutong {

// The host comes from the MIYOUTONG_SEARCH_HOST macro, supplied at build time.
const std::string_view kSearchHost = MIYOUTONG_SEARCH_HOST;

namespace {

std::string ItemValueText(ControlSurface& controls, Control list) {
    // The query sends the item value of the selected entry, not its position in the list.
    return DecimalText(controls.ComboItemValue(list, controls.ComboSelection(list)));
}

}  // namespace

// An end region other than "不限" names the city itself. With "不限" the service wants the whole
// province, written as "101" + two-digit province + "000"; a start region of -2 (a province
// without a "不限" entry) always sends the end region as it is.
std::string RegionValue(int startRegion, int endRegion) {
    if (startRegion == -2 || endRegion != -1) {
        return DecimalText(endRegion);
    }
    const std::string province = DecimalText(startRegion);
    std::string value = "101";
    // Single-digit provinces are padded: start 5 gives "10105000", and start 31 gives "10131000".
    // A longer province number is appended as it is.
    if (province.size() < 2) {
        value += '0';
    }
    value += province;
    value += "000";
    return value;
}

SearchCriteria CollectSearchCriteria(ControlSurface& controls) {
    SearchCriteria criteria;
    // The criteria are read together, in one hand-off to the window.
    controls.ReadTogether([&criteria](ControlSurface& window) {
        // The raw item values of both regions go to RegionValue, which needs both of them to
        // choose between the city and the whole province.
        const int start = window.ComboItemValue(Control::组合框_起始地区,
                                                window.ComboSelection(Control::组合框_起始地区));
        const int end = window.ComboItemValue(Control::组合框_结束地区,
                                              window.ComboSelection(Control::组合框_结束地区));
        criteria.workcitycity = RegionValue(start, end);
        criteria.gender = ItemValueText(window, Control::组合框_性别);
        criteria.agebegin = ItemValueText(window, Control::组合框_起始年龄);
        criteria.ageend = ItemValueText(window, Control::组合框_结束年龄);
        criteria.marriage = ItemValueText(window, Control::组合框_婚姻状况);
        criteria.salary = ItemValueText(window, Control::组合框_月收入);
        criteria.education = ItemValueText(window, Control::组合框_教育程度);
        criteria.h1 = ItemValueText(window, Control::组合框_起始身高);
        criteria.h2 = ItemValueText(window, Control::组合框_结束身高);
    });
    return criteria;
}

std::string BuildSearchUrl(const std::string& gender, const std::string& agebegin,
                           const std::string& ageend, const std::string& workcitycity,
                           const std::string& marriage, const std::string& salary,
                           const std::string& education, int edmFlag, const std::string& h1,
                           const std::string& h2) {
    // The aggregate follows the struct's field order, not this parameter order. edmFlag sits among
    // the strings in the parameters but is passed separately here.
    return BuildSearchUrl(
        SearchCriteria{gender, agebegin, ageend, workcitycity, marriage, salary, education, h1, h2},
        edmFlag);
}

std::string BuildSearchUrl(const SearchCriteria& criteria, int edmFlag,
                           std::string_view searchHost) {
    // Values are appended as they are. They are decimal texts, so the query needs no escaping.
    std::string url = "http://";
    url += searchHost;
    url += "/search/getfastmdata.jsps?gender=";
    url += criteria.gender;
    url += "&agebegin=" + criteria.agebegin;
    url += "&ageend=" + criteria.ageend;
    url += "&workcitycity=" + criteria.workcitycity;
    url += "&Marriage=" + criteria.marriage;
    url += "&Salary=" + criteria.salary;
    url += "&Education=" + criteria.education;
    url += "&h1=" + criteria.h1;
    url += "&h2=" + criteria.h2;
    url += "&photo=1";
    if (edmFlag == 1) {
        url += "&edm=1";
    }
    // The parameter is left open so WalkPages can append the page number: for page 3,
    // "&currentpage=" is followed by "3".
    url += "&currentpage=";
    return url;
}

}  // namespace miyoutong
