#pragma once
// Console value input: the read statement, which serves every value typed by the user from
// the free-form value list on standard input.

#include <cstdint>
#include <initializer_list>
#include <span>

namespace karventolumis {

enum class ReadItemKind { Integer32, Real64, Real32 };

// One variable of a read statement. The variable stays the caller's; a read statement
// writes it only when it gives it a value.
struct ReadItem {
    explicit ReadItem(std::int32_t& variable)
        : kind(ReadItemKind::Integer32), integer32(&variable) {}
    explicit ReadItem(double& variable) : kind(ReadItemKind::Real64), real64(&variable) {}
    explicit ReadItem(float& variable) : kind(ReadItemKind::Real32), real32(&variable) {}

    ReadItemKind kind;
    union {
        std::int32_t* integer32;
        double* real64;
        float* real32;
    };
};

// Serves every item from the free-form value list on standard input: a value, a null
// value (unchanged) or, after a slash, unchanged. Input that cannot be read as the
// item's kind, and the end of input, stop the run (statement kind READ, unit CON).
void read_statement(std::span<const ReadItem> items);
inline void read_statement(std::initializer_list<ReadItem> items) {
    read_statement(std::span<const ReadItem>(items.begin(), items.size()));
}

}  // namespace karventolumis
