// The rooms of the house map, 1 to 9 (the room buttons' tags and the keys of the room guests).
#pragma once

enum RoomType : int {
    kRoomLobby = 1,     // enters GameNumber 1
    kRoomHall = 2,      // 2
    kRoomKitchen = 3,   // 6
    kRoomPemmy = 4,     // 7
    kRoomDining = 5,    // 10
    kRoomDad = 6,       // 11
    kRoomAttic = 7,     // 14
    kRoomSnowfield = 8, // 16
    kRoomSkiSlope = 9,  // 17
};
