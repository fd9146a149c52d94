#include "net/driver/NetworkDriver.h"
