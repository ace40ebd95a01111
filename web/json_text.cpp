/*
 * Serialises a JSON tree to compact text by recursive descent, appending to one shared string;
 * object members come out in insertion order, which ordered_json keeps.
 */
#include "web/json_text.h"

#include "web/json_writer.h"

namespace karventolumis::web {

namespace {

using json = nlohmann::ordered_json;

void write(const json& value, std::string& out) {
    switch (value.type()) {
        case json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, item] : value.items()) {
                if (!first) out += ',';
                first = false;
                append_json_string(out, key);
                out += ':';
                write(item, out);
            }
            out += '}';
            return;
        }
        case json::value_t::array: {
            out += '[';
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (i) out += ',';
                write(value[i], out);
            }
            out += ']';
            return;
        }
        // By default dump() throws on bytes that are not UTF-8; append_json_string writes U+FFFD
        // for them instead.
        case json::value_t::string:
            append_json_string(out, value.get_ref<const std::string&>());
            return;
        // A double of 1.0 comes out as 1, where dump() gives 1.0; NaN and infinities become null.
        case json::value_t::number_float:
            append_json_number(out, value.get<double>());
            return;
        // Integers, booleans and null need neither rule, so dump() writes them.
        default:
            out += value.dump();
            return;
    }
}

}  // namespace

std::string json_text(const nlohmann::ordered_json& value) {
    std::string out;
    write(value, out);
    return out;
}

}  // namespace karventolumis::web
