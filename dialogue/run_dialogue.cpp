/*
 * Runs a console calculator for CO2 solubility that asks once for a function, then repeats prompt,
 * check, result and pause without end. One set of values passes through the whole loop: the reads
 * fill it in place, the chosen function turns it into a model point, and the result table prints
 * the inputs back from it. The function number steers the prompts, the solution and the columns,
 * so those three switches must agree.
 */
#include "dialogue/run_dialogue.h"

#include <cstdint>

#include "console/console_input.h"
#include "console/console_output.h"
#include "console/pause.h"
#include "dialogue/dialogue_texts.h"
#include "model/co2_conditions.h"
#include "model/evaluation_sequence.h"

namespace karventolumis {

namespace {

namespace text = dialogue_text;

// The dialogue's values live for the whole run and start at zero: a null value typed at a
// prompt keeps what the previous calculation read.
struct DialogueValues {
    std::int32_t choice = 0;  // the function: 1 NaCl solution, 2 seawater, 3 brine
    double T = 0.0;       // K
    double P = 0.0;       // bar, total pressure
    double m_nacl = 0.0;  // mol/kg, function 1 only
    float salinity = 0.0f;  // permil, function 2 only
    BrineComposition composition;  // mol/kg, function 3 only
};

// The point of one calculation: the menu's function decides which of the values read
// make the solution.
Co2Conditions conditions_of(const DialogueValues& v) {
    // The choice loop lets only 1 to 3 through, so the default case means function 3. Values
    // belonging to the other functions are left out of the point.
    switch (v.choice) {
        case 1: return Co2Conditions{v.T, v.P, NaClSolution{v.m_nacl}};
        case 2: return Co2Conditions{v.T, v.P, Seawater{v.salinity}};
        default: return Co2Conditions{v.T, v.P, v.composition};
    }
}

void write_banner_and_menu() {
    for (std::string_view line : text::banner) write_text_record({line});
    for (std::string_view line : text::menu) write_text_record({line});
}

// Asks until the stored choice lies in 1 to 3. The check looks at the stored value, so a null
// answer to the first prompt leaves 0 and the prompt comes again.
void read_choice(DialogueValues& v) {
    do {
        write_text_record({text::choice_prompt});
        read_statement({ReadItem(v.choice)});
    } while (v.choice < 1 || v.choice > 3);
}

void read_inputs(DialogueValues& v) {
    switch (v.choice) {
        case 1:
            write_text_record({text::function1_prompt});
            read_statement({ReadItem(v.T), ReadItem(v.P), ReadItem(v.m_nacl)});
            break;
        case 2:
            write_text_record({text::function2_prompt});
            read_statement({ReadItem(v.T), ReadItem(v.P), ReadItem(v.salinity)});
            break;
        default: {
            write_text_record({text::function3_prompt_conditions});
            read_statement({ReadItem(v.T), ReadItem(v.P)});
            write_text_record({text::function3_prompt_ions});
            write_text_record({text::function3_prompt_ion_order});
            BrineComposition& c = v.composition;
            // The items are filled in the order the prompt names the ions; changing one without
            // the other would silently swap molalities.
            read_statement({ReadItem(c.na), ReadItem(c.k), ReadItem(c.mg), ReadItem(c.ca),
                            ReadItem(c.cl), ReadItem(c.so4)});
            break;
        }
    }
}

// Writes the refusal's message; returns true when the input was refused.
bool refuse(InputRefusal refusal) {
    switch (refusal) {
        case InputRefusal::None:
            return false;
        case InputRefusal::Range:
            write_text_record({text::range_warning_title});
            write_text_record({text::range_warning});
            return true;
        case InputRefusal::Vapor:
            write_text_record({text::vapor_refusal});
            return true;
        case InputRefusal::Hydrate:
            write_text_record({text::hydrate_refusal});
            return true;
    }
    // A value that matches no case counts as refused, without a message, so no result is printed
    // for it.
    return true;
}

// Every field of a result: 3 blanks, then a fixed-point field of width 10.
NumberField result_field(double value, int decimals,
                         FieldPrecision precision = FieldPrecision::Real64) {
    // Blanks and width make 13 columns, the width of the T(K) and P(bar) headers.
    return NumberField{3, 10, decimals, value, precision};
}

void write_result(const DialogueValues& v, double m_co2) {
    write_text_record({text::result_spacer});
    write_text_record({text::result_banner});
    switch (v.choice) {
        case 1:
            write_text_record({text::header_temperature, text::header_pressure,
                               text::header_nacl, text::header_co2});
            write_number_record({result_field(v.T, 3), result_field(v.P, 4),
                                 result_field(v.m_nacl, 4), result_field(m_co2, 4)});
            break;
        case 2:
            write_text_record({text::header_temperature, text::header_pressure,
                               text::header_salinity, text::header_co2_after_salinity});
            // The salinity is widened to double on the way, 35.1 becoming about 35.0999985, so the
            // field is marked as holding only 32-bit precision.
            write_number_record({result_field(v.T, 3), result_field(v.P, 4),
                                 result_field(v.salinity, 4, FieldPrecision::Real32),
                                 result_field(m_co2, 4)});
            break;
        default:
            // The brine table shows no ion molalities, only T, P and the result.
            write_text_record({text::header_temperature, text::header_pressure,
                               text::header_co2});
            write_number_record(
                {result_field(v.T, 3), result_field(v.P, 4), result_field(m_co2, 4)});
            break;
    }
}

}  // namespace

void run_dialogue() {
    // Declared outside the loop so that values survive from one calculation to the next.
    DialogueValues v;
    write_banner_and_menu();
    read_choice(v);
    for (;;) {
        read_inputs(v);
        const SequenceOutcome outcome =
            run_evaluation_sequence(conditions_of(v), nothing_after_step);
        // A refusal skips both result and pause and returns to the input prompts, not to the menu.
        // The refused values stay stored, so a null value typed next keeps them.
        if (refuse(outcome.refusal)) continue;
        write_result(v, outcome.molality);
        pause_for_user();
    }
}

}  // namespace karventolumis
