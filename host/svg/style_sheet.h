// CSS style sheets of <style> elements: parsing and selector matching. See
// style_sheet.cpp. Private to host/svg.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/svg/svg_source.h"

namespace amb::host::svg {

struct CssDecl {
    std::string name;   // lower case
    std::string value;  // trimmed, without "!important"
    bool important = false;
    int prop = -1;      // the cascade's index of the property; -1: not one it reads
};

struct CssAttrTest {
    std::string name, value;
    char op = 0;  // 0: present; '=', '~' (word), '|' (value or value-), '^', '$', '*'
    bool icase = false;
};

// One compound selector (a type, ids, classes, attribute tests, structural
// pseudo-classes) and the combinator to the compound on its left.
struct CssCompound {
    std::string type;  // empty: any
    std::vector<std::string> ids, classes;
    std::vector<CssAttrTest> attrs;
    bool firstChild = false, lastChild = false;
    char combinator = 0;  // ' ' descendant, '>' child, '+' next sibling, '~' later sibling; 0: none
};

struct CssSelector {
    std::vector<CssCompound> parts;  // the rightmost first
    uint32_t specificity = 0;        // ids, then classes, then types, 10 bits each
    uint32_t rule = 0;               // its rule, in source order
};

struct CssRule {
    std::vector<CssDecl> decls;
};

class StyleSheet {
public:
    // Adds the rules of `css`. Rules it does not understand (an unknown
    // pseudo-class, an at-rule, a selector of another syntax) are passed
    // over, the rest kept.
    void parse(std::string_view css);
    bool empty() const { return selectors_.empty(); }
    std::vector<CssRule>& rules() { return rules_; }
    const std::vector<CssRule>& rules() const { return rules_; }
    const CssSelector& selector(uint32_t s) const { return selectors_[s]; }
    // The selectors matching the element, in cascade order: by specificity,
    // then by source order. `id` and `cls` are its id and class attributes.
    // Only the selectors filed under the element's id, classes and type (and
    // those without any) are tried.
    void match(pugi::xml_node node, std::string_view id, std::string_view cls, std::vector<uint32_t>& out) const;
    // Whether any rule declares the property !important.
    bool anyImportant(std::string_view name) const;

private:
    using Index = std::unordered_map<std::string, std::vector<uint32_t>, ViewHash, std::equal_to<>>;
    void addRule(std::string_view prelude, std::string_view body);
    std::vector<CssRule> rules_;
    std::vector<CssSelector> selectors_;
    Index byId_, byClass_, byType_;
    std::vector<uint32_t> universal_;
    std::vector<std::string> important_;
};

// Whether the selector matches the element.
bool selectorMatches(const CssSelector& s, pugi::xml_node node);

// CSS comments taken out (each as one blank), strings left as they are.
std::string withoutComments(std::string_view css);

}  // namespace amb::host::svg
