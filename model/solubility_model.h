#pragma once
// The whole solubility model of CO2 in water, NaCl solutions, seawater and brines.

#include "model/brine_composition.h"
#include "model/chemical_potential.h"
#include "model/checked_math.h"
#include "model/co2_fugacity.h"
#include "model/co2_molality.h"
#include "model/function_choice.h"
#include "model/hydrate_pressure.h"
#include "model/input_checks.h"
#include "model/seawater_composition.h"
#include "model/water_vapor_pressure.h"
