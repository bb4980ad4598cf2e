// Depth-limited parsing of JSON documents and short descriptions of JSON values.
#include "platform/scene/JsonDocument.h"

namespace kx {

using json = nlohmann::json;

namespace {

// The library's own tree builder with a nesting counter: returning false from a start event ends
// the parse there, before the next level is built.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    explicit DepthLimitedBuilder(json& root) : json_sax_dom_parser(root, true) {}

    bool start_object(std::size_t n) { return Enter() && json_sax_dom_parser::start_object(n); }
    bool start_array(std::size_t n) { return Enter() && json_sax_dom_parser::start_array(n); }
    bool end_object() {
        --depth_;
        return json_sax_dom_parser::end_object();
    }
    bool end_array() {
        --depth_;
        return json_sax_dom_parser::end_array();
    }
    bool tooDeep() const { return tooDeep_; }

private:
    bool Enter() {
        if (++depth_ <= kMaxJsonDepth) return true;
        tooDeep_ = true;
        return false;
    }
    int depth_ = 0;
    bool tooDeep_ = false;
};

void Scalar(const json& v, std::string& out) {
    out += v.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Writes at most a little past `limit`; the caller cuts. Recursion stops well before the stack
// matters, whatever the value's depth.
void Prefix(const json& v, std::string& out, size_t limit, int depth) {
    if (out.size() > limit) return;
    if (depth > 64) {
        out += "...";
        return;
    }
    if (v.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end() && out.size() <= limit; ++it) {
            if (!first) out += ", ";
            first = false;
            Scalar(json(it.key()), out);
            out += ": ";
            Prefix(it.value(), out, limit, depth + 1);
        }
        out += '}';
    } else if (v.is_array()) {
        out += '[';
        bool first = true;
        for (auto it = v.begin(); it != v.end() && out.size() <= limit; ++it) {
            if (!first) out += ", ";
            first = false;
            Prefix(*it, out, limit, depth + 1);
        }
        out += ']';
    } else if (v.is_string() && v.get_ref<const std::string&>().size() > limit) {
        // A long string: dump only its beginning (cut on a character boundary below).
        Scalar(json(v.get_ref<const std::string&>().substr(0, limit + 1)), out);
    } else {
        Scalar(v, out);
    }
}

}  // namespace

json ParseJsonDocument(std::string_view text) {
    json root;
    DepthLimitedBuilder builder(root);
    try {
        bool ok = json::sax_parse(text.begin(), text.end(), &builder);
        if (builder.tooDeep())
            throw JsonDocumentError("values nested more than " + std::to_string(kMaxJsonDepth) + " deep");
        if (!ok) throw JsonDocumentError("bad JSON");
    } catch (const json::exception& e) {  // parse errors, and numbers too large for a double
        throw JsonDocumentError(std::string("bad JSON: ") + e.what());
    }
    return root;
}

std::string JsonPrefix(const json& value, size_t limit) {
    std::string out;
    Prefix(value, out, limit, 0);
    if (out.size() <= limit) return out;
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;  // not mid-character
    out.resize(cut);
    return out + "...";
}

std::string DescribeJson(const json& value) { return std::string(value.type_name()) + " " + JsonPrefix(value); }

}  // namespace kx
