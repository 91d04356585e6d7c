// The guest models, in the order of the house map's character table; -1 is no guest.
#pragma once

enum ModelNames : int {
    kModelNone = -1,
    kModelBoy = 0,
    kModelDragon = 1,
    kModelAlien = 2,
    kModelPrimitive = 3,
    kModelVampire = 4, // shown as the dad in the dad's room
    kModelWolf = 5,
    kModelZombie = 6,
    kModelPemmy = 7,
};
