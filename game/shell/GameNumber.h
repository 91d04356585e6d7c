// The identity of a scene, 1 to 22. The numbers are binding (registry, loading screen, progress,
// scene base, reward popup); the names only say which scene a number is.
#pragma once

enum GameNumber : int {
    kGameNone = 0,
    kP001Lobby = 1,
    kP002Hall = 2,
    kP002Fire = 3,
    kP002Tree = 4,
    kP002Music = 5,
    kP003Kitchen = 6,
    kP004Pemmyroom = 7,
    kP004Sock = 8,
    kP004Cloth = 9,
    kP005Dining = 10,
    kP006Dadroom = 11,
    kP006Change = 12,
    kP006Packaging = 13,
    kP007Attic = 14,
    kP007Firework = 15,
    kP008Snowfight = 16,
    kP009Ski = 17,
    kP031Main = 18,
    kP032Card = 19,
    kP032Send = 20,
    kP033Achieve = 21,
    kP041Home = 22,
};
