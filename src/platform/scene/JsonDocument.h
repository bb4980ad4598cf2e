// Reading the JSON documents the game is handed (scene files, templates, materials, scenario
// scripts) with a nesting limit, and naming JSON values in messages in a few dozen characters.
// Everything downstream of the parser walks values recursively, so a document nested tens of
// thousands deep has to be refused here, before anything walks it.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kx {

// Objects and arrays nested deeper than this are refused. Generated scenes stay far below it
// (an object tree 200 deep, the builder's own limit, is about 400 JSON levels).
constexpr int kMaxJsonDepth = 512;

// Thrown for text that is not JSON, for numbers too large for a double and for nesting past
// kMaxJsonDepth; what() is the reason without a file name.
class JsonDocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one place documents are parsed. Throws JsonDocumentError.
nlohmann::json ParseJsonDocument(std::string_view text);

// A JSON value in at most about `limit` characters of compact JSON, cut with "..." where it
// goes on; strings with bytes that are not UTF-8 show U+FFFD in their place.
std::string JsonPrefix(const nlohmann::json& value, size_t limit = 60);

// The value for an error message: its kind and a short prefix ("array [[[[[[...").
std::string DescribeJson(const nlohmann::json& value);

}  // namespace kx
