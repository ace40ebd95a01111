#include "web/json_text.h"

#include <cmath>

#include "web/point_results.h"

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
                out += json(key).dump(-1, ' ', false, json::error_handler_t::replace);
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
        case json::value_t::number_float: {
            const double v = value.get<double>();
            out += std::isfinite(v) ? shortest_text(v) : "null";
            return;
        }
        default:
            out += value.dump(-1, ' ', false, json::error_handler_t::replace);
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
