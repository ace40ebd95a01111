#pragma once
// The whole solubility model of CO2 in water, NaCl solutions, seawater and brines.

#include "brine_composition.h"
#include "chemical_potential.h"
#include "checked_math.h"
#include "co2_fugacity.h"
#include "co2_conditions.h"
#include "co2_molality.h"
#include "hydrate_pressure.h"
#include "input_checks.h"
#include "math_errors.h"
#include "seawater_composition.h"
#include "water_vapor_pressure.h"
