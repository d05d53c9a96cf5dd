/*
 * Turns JSON text into behaviour rules for the publisher simulator and keeps the rules in force
 * behind a mutex. parseJson reads strictly and turns every parse failure into
 * std::invalid_argument; ruleFrom then checks each member: only known names, a role from kRoles, a
 * path starting with / without a query, a mode from kModes, and the body, delayMs and atByte each
 * mode requires. BehaviourTable keys rules by role and path: apply replaces a rule or, for Normal,
 * removes it; find prefers the exact role over the every-role entry; stallsTls scans all rules,
 * ignoring paths.
 */
#include "Behaviours.h"

#include "Roles.h"

#include <json/json.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace {

// Maps each JSON mode name to its Mode; the size 20 matches the names listed and must grow with
// them.
constexpr std::array<std::pair<std::string_view, Mode>, 20> kModes = {
    {{"normal", Mode::Normal},
     {"404", Mode::NotFound},
     {"500", Mode::ServerError},
     {"chunked", Mode::Chunked},
     {"short", Mode::Short},
     {"slow", Mode::Slow},
     {"body", Mode::Body},
     {"redirect", Mode::Redirect},
     {"attachment", Mode::Attachment},
     {"redirect-loop", Mode::RedirectLoop},
     {"no-ranges", Mode::NoRanges},
     {"cut", Mode::Cut},
     {"no-length", Mode::NoLength},
     {"endless", Mode::Endless},
     {"huge", Mode::Huge},
     {"past-32-bits", Mode::PastThirtyTwoBits},
     {"stall-in-body", Mode::StallInBody},
     {"reset", Mode::Reset},
     {"garbage", Mode::Garbage},
     {"tls-stall", Mode::TlsStall}}};
// Upper bound for delayMs, one minute.
constexpr int kLongestDelayMs = 60'000;

Json::Value parseJson(const std::string& text) {
    Json::CharReaderBuilder builder;
    // Strict mode refuses input that a lenient reader would accept, such as comments, duplicate
    // keys or text after the value.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    bool parsed = false;
    try {
        parsed = reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    } catch (const Json::Exception& error) {
        // Nesting past the reader's limit is thrown rather than reported.
        errors = error.what();
    }
    if (!parsed) {
        // Only the first line of the reader's report is kept, so the reason stays one line.
        throw std::invalid_argument("not JSON: " + errors.substr(0, errors.find('\n')));
    }
    return value;
}

// Indexing a const Json::Value by an absent name yields a null value, so a missing member throws
// the same "must be a string".
std::string stringMember(const Json::Value& object, const char* name) {
    if (!object[name].isString()) {
        throw std::invalid_argument(std::string("\"") + name + "\" must be a string");
    }
    return object[name].asString();
}

Rule ruleFrom(const Json::Value& object) {
    if (!object.isObject()) {
        throw std::invalid_argument("a rule must be a JSON object");
    }
    // Any other member name throws, so a misspelt member such as "delayms" cannot pass unnoticed.
    for (const std::string& name : object.getMemberNames()) {
        if (name != "role" && name != "path" && name != "mode" && name != "body" && name != "delayMs" &&
            name != "atByte") {
            throw std::invalid_argument("unknown rule member \"" + name + "\"");
        }
    }
    Rule rule;
    // Role is optional; left empty the rule covers every role.
    if (object.isMember("role")) {
        rule.role = stringMember(object, "role");
        if (std::find(kRoles.begin(), kRoles.end(), rule.role) == kRoles.end()) {
            throw std::invalid_argument("unknown role \"" + rule.role + "\"");
        }
    }
    rule.path = stringMember(object, "path");
    // Lookups use the path without its query, so a rule holding a '?' could never match.
    if (!rule.path.starts_with('/') || rule.path.find('?') != std::string::npos) {
        throw std::invalid_argument("\"path\" must start with / and carry no query");
    }
    const std::string mode = stringMember(object, "mode");
    const auto known =
        std::find_if(kModes.begin(), kModes.end(), [&](const auto& m) { return m.first == mode; });
    if (known == kModes.end()) {
        throw std::invalid_argument("unknown mode \"" + mode + "\"");
    }
    rule.mode = known->second;
    // The body is read or demanded before the redirect check below, so a Redirect rule always has
    // a body when it is dereferenced there.
    if (object.isMember("body")) {
        rule.body = stringMember(object, "body");
    } else if (rule.mode == Mode::Body || rule.mode == Mode::Redirect) {
        throw std::invalid_argument("mode \"" + mode + "\" needs a \"body\"");
    }
    // A line break would let the rule write headers of its own.
    if (rule.mode == Mode::Redirect &&
        (rule.body->empty() || rule.body->find_first_of("\r\n") != std::string::npos)) {
        throw std::invalid_argument("a redirect's \"body\" is one line, the address to go to");
    }
    if (object.isMember("delayMs")) {
        const Json::Value& delay = object["delayMs"];
        // For example 250 gives a 250 ms delay, -1 or 60001 is refused, and an absent member keeps
        // the default of 200 ms.
        if (!delay.isInt() || delay.asInt() < 0 || delay.asInt() > kLongestDelayMs) {
            throw std::invalid_argument("\"delayMs\" must be a whole number from 0 to 60000");
        }
        rule.delay = std::chrono::milliseconds(delay.asInt());
    }
    if (object.isMember("atByte")) {
        // A byte given to another mode would be ignored, and the test would not cut what it meant to.
        if (rule.mode != Mode::Cut) {
            throw std::invalid_argument("\"atByte\" belongs to mode \"cut\" only");
        }
        // jsoncpp passes 10.0 as a whole number; an offset is written without a point.
        const Json::Value& atByte = object["atByte"];
        // 4096 passes, while 4096.0 is refused by its real type and -1 fails isUInt64.
        if (atByte.type() == Json::realValue || !atByte.isUInt64()) {
            throw std::invalid_argument("\"atByte\" must be a whole number of bytes from 0");
        }
        rule.atByte = atByte.asUInt64();
    } else if (rule.mode == Mode::Cut) {
        throw std::invalid_argument("mode \"cut\" needs an \"atByte\"");
    }
    return rule;
}

}  // namespace

// Parses one rule object; any problem surfaces as std::invalid_argument from parseJson or
// ruleFrom.
Rule parseRule(const std::string& json) {
    return ruleFrom(parseJson(json));
}

// Stops at the first bad rule by throwing, so a caller never receives part of an array.
std::vector<Rule> parseRules(const std::string& json) {
    const Json::Value array = parseJson(json);
    if (!array.isArray()) {
        throw std::invalid_argument("the behaviours must be a JSON array of rules");
    }
    std::vector<Rule> rules;
    for (const Json::Value& object : array) {
        rules.push_back(ruleFrom(object));
    }
    return rules;
}

// A later rule for the same role and path replaces the earlier one; a Normal rule erases the
// entry, since no entry already means normal behaviour.
void BehaviourTable::apply(const Rule& rule) {
    const std::lock_guard lock(m_mutex);
    if (rule.mode == Mode::Normal) {
        m_rules.erase({rule.role, rule.path});
    } else {
        m_rules.insert_or_assign({rule.role, rule.path}, rule);
    }
}

void BehaviourTable::clear() {
    const std::lock_guard lock(m_mutex);
    m_rules.clear();
}

// Tries the given role first, then the empty every-role key; with rules for (R, "/a") and ("",
// "/a"), role R gets its own, any other role the shared one. An empty role looks up the same key
// twice.
std::optional<Rule> BehaviourTable::find(const std::string& role, const std::string& path) const {
    const std::lock_guard lock(m_mutex);
    for (const std::string& key : {role, std::string()}) {
        if (const auto rule = m_rules.find({key, path}); rule != m_rules.end()) {
            return rule->second;
        }
    }
    return std::nullopt;
}

// Only the role matters here: any TlsStall rule for that role or for every role counts, whatever
// its path.
bool BehaviourTable::stallsTls(const std::string& role) const {
    const std::lock_guard lock(m_mutex);
    return std::any_of(m_rules.begin(), m_rules.end(), [&](const auto& entry) {
        return entry.second.mode == Mode::TlsStall &&
               (entry.first.first.empty() || entry.first.first == role);
    });
}
