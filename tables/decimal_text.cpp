/*
 * Words a number-parsing error for a message, empty when there is none; the salinity form rewords
 * only one error and passes the rest on.
 */
#include "tables/decimal_text.h"

namespace karventolumis::batch {

std::string decimal_problem(NumberError error, std::string_view shown) {
    switch (error) {
        case NumberError::None: return {};
        case NumberError::NotANumber: return std::string(shown) + " is not a plain decimal number";
        case NumberError::TooLarge: return std::string(shown) + " is too large for double precision";
    }
    return {};
}

std::string salinity_problem(NumberError error, std::string_view shown) {
    // Caught first because the shared wording would name double precision, the wrong limit here.
    if (error == NumberError::TooLarge) {
        return std::string(shown) +
               " is too large for single precision, in which the salinity is read";
    }
    return decimal_problem(error, shown);
}

}  // namespace karventolumis::batch
