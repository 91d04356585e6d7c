<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" name="blue" tilewidth="32" tileheight="32" tilecount="1" columns="1">
 <image source="tiles_blue_32.png" width="32" height="32"/>
 <tile id="0">
  <properties>
   <property name="kind" value="lamp"/>
   <property name="power" type="int" value="5"/>
  </properties>
 </tile>
</tileset>
