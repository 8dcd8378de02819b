#include "projects/ProjectPersistence.h"
