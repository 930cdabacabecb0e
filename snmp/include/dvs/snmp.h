// Public interface of dvsSnmp.
#pragma once

#include "dvs/pms_objects.h"
#include "dvs/pms_session.h"
#include "dvs/pms_translator.h"
