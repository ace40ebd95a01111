#pragma once
// JSON text written straight into a string, without a tree: the API's answers of many points
// are written this way, and json_text writes its trees through the same string and number
// rules. Numbers are written by shortest_text (the shortest text that reads back as the same
// double); a number that is not finite is null. A string's bytes that are not UTF-8 (a name
// or a value echoed from the request) are written as U+FFFD: a byte that cannot start a
// character, or a sequence cut short, gives one U+FFFD and the byte that cut it short is read
// again, the rule of nlohmann-json's error_handler_t::replace. Control characters are escaped
// (\b \f \n \r \t, the rest \u00xx); nothing else is.

#include <string>
#include <string_view>

namespace karventolumis::web {

// Appends the text as a JSON string, quotes included.
void append_json_string(std::string& out, std::string_view text);

// Appends the shortest text of a finite number, null otherwise.
void append_json_number(std::string& out, double value);

// The shortest text that reads back as the same double (std::to_chars), as the batch program
// writes m_CO2: appended to `out`, or as a string of its own.
void append_shortest_text(std::string& out, double value);
std::string shortest_text(double value);

// Objects and arrays in order: key() before each value of an object; the commas are the
// writer's. The caller opens and closes in the right order.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }
    void key(std::string_view name);
    void string(std::string_view text) {
        separate();
        append_json_string(out_, text);
        comma_ = true;
    }
    void number(double value) {
        separate();
        append_json_number(out_, value);
        comma_ = true;
    }
    void integer(long long value);
    void null() {
        separate();
        out_ += "null";
        comma_ = true;
    }

private:
    void separate() {
        if (comma_) out_ += ',';
    }
    void open(char bracket) {
        separate();
        out_ += bracket;
        comma_ = false;
    }
    void close(char bracket) {
        out_ += bracket;
        comma_ = true;
    }

    std::string& out_;
    bool comma_ = false;  // a value or a member came before in the open object or array
};

}  // namespace karventolumis::web
