#include "web/plain_json_points.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "web/json_writer.h"

namespace karventolumis::web {

namespace {

class PlainReader {
public:
    explicit PlainReader(std::string_view body) : at_(body.data()), end_(body.data() + body.size()) {}

    std::optional<PointsRequest> read() {
        PointsRequest request;
        skip_blanks();
        if (at_ == end_) return std::nullopt;
        if (*at_ == '{') {
            if (!point(request)) return std::nullopt;
        } else if (*at_ == '[') {
            request.is_array = true;
            ++at_;
            skip_blanks();
            if (at_ != end_ && *at_ == ']') {
                ++at_;
            } else {
                // Every point opens a brace: their count bounds the points.
                request.points.reserve(std::min<std::size_t>(
                    static_cast<std::size_t>(std::count(at_, end_, '{')), max_points_per_request));
                for (;;) {
                    if (request.points.size() == max_points_per_request || !point(request)) return std::nullopt;
                    skip_blanks();
                    if (at_ == end_) return std::nullopt;
                    if (*at_ == ']') {
                        ++at_;
                        break;
                    }
                    if (*at_ != ',') return std::nullopt;
                    ++at_;
                    skip_blanks();
                }
            }
        } else {
            return std::nullopt;
        }
        skip_blanks();
        if (at_ != end_) return std::nullopt;
        return request;
    }

private:
    void skip_blanks() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    // At a brace: the object's names and values, then the point read from them.
    bool point(PointsRequest& request) {
        if (at_ == end_ || *at_ != '{') return false;
        ++at_;
        fields_.clear();
        numbers_used_ = 0;
        skip_blanks();
        if (at_ != end_ && *at_ == '}') return false;  // no function: the full reader words it
        for (;;) {
            // A point has a dozen fields at most: past that the full reader words the problem.
            if (fields_.size() == max_fields) return false;
            FieldView field;
            if (!string(field.name)) return false;
            skip_blanks();
            if (at_ == end_ || *at_ != ':') return false;
            ++at_;
            skip_blanks();
            if (at_ == end_) return false;
            if (*at_ == '"') {
                if (!string(field.text)) return false;
            } else if (!number(field.text)) {
                return false;
            }
            fields_.push_back(field);
            skip_blanks();
            if (at_ == end_) return false;
            if (*at_ == '}') {
                ++at_;
                break;
            }
            if (*at_ != ',') return false;
            ++at_;
            skip_blanks();
        }
        auto point = read_point(std::span<const FieldView>(fields_));
        auto* read = std::get_if<PointInput>(&point);
        if (!read) return false;
        request.points.push_back(std::move(*read));
        return true;
    }

    // At a quote: printable ASCII up to the closing quote; no escape.
    bool string(std::string_view& text) {
        if (at_ == end_ || *at_ != '"') return false;
        const char* begin = ++at_;
        while (at_ != end_) {
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                text = std::string_view(begin, static_cast<std::size_t>(at_ - begin));
                ++at_;
                return true;
            }
            if (c < 0x20 || c >= 0x7F || c == '\\') return false;
            ++at_;
        }
        return false;
    }

    // A JSON number, as its text: an integer as its digits (as the full reader writes the
    // integer it holds), any other as the shortest text of the double nearest to it.
    bool number(std::string_view& text) {
        const char* begin = at_;
        if (at_ != end_ && *at_ == '-') ++at_;
        const char* digits = at_;
        if (at_ == end_ || !is_digit(*at_)) return false;
        if (*at_ == '0') {
            ++at_;
        } else {
            while (at_ != end_ && is_digit(*at_)) ++at_;
        }
        const auto integer_digits = static_cast<std::size_t>(at_ - digits);
        bool integer = true;
        if (at_ != end_ && *at_ == '.') {
            integer = false;
            ++at_;
            if (at_ == end_ || !is_digit(*at_)) return false;
            while (at_ != end_ && is_digit(*at_)) ++at_;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            integer = false;
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (at_ == end_ || !is_digit(*at_)) return false;
            while (at_ != end_ && is_digit(*at_)) ++at_;
        }
        const std::string_view token(begin, static_cast<std::size_t>(at_ - begin));
        if (integer) {
            // Digits without a leading zero are the integer's own text; -0 is the integer 0.
            // Past 18 digits an integer may not fit the full reader's 64 bits.
            if (integer_digits > 18) return false;
            text = token == "-0" ? std::string_view("0") : token;
            return true;
        }
        double value = 0;
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        if (error != std::errc() || end != token.data() + token.size() || !std::isfinite(value)) return false;
        std::string& number_text = numbers_[numbers_used_++];
        number_text.clear();
        append_shortest_text(number_text, value);
        text = number_text;
        return true;
    }

    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    static constexpr std::size_t max_fields = 32;
    const char* at_;
    const char* end_;
    std::vector<FieldView> fields_;
    // The texts of a point's numbers, whose views its fields hold: one for each field a point
    // may have, kept from point to point and never moved.
    std::vector<std::string> numbers_ = std::vector<std::string>(max_fields);
    std::size_t numbers_used_ = 0;
};

}  // namespace

std::optional<PointsRequest> read_plain_points_json(std::string_view body) {
    return PlainReader(body).read();
}

}  // namespace karventolumis::web
