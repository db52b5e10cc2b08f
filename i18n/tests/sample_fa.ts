<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa">
<context>
    <name>BuilderBody</name>
    <message>
        <location filename="../src/ui/workbench/BuilderBody.qml" line="43"/>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+28"/>
        <source>%n pasted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+83"/>
        <source>Generate &amp; copy</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <location filename="../src/ui/settings/SettingsPage.qml" line="131"/>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-100"/>
        <source>Caps this app’s display refresh rate.</source>
        <translation>ترجمهٔ دستی بازبینی‌شده</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A text nobody translated yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gone from the sources</source>
        <translation type="vanished">رفته</translation>
    </message>
</context>
<context>
    <name>mosswick::ConfigBuilder</name>
    <message numerus="yes">
        <location filename="../src/app/config_builder_copy.cpp" line="139"/>
        <source>%n configs copied</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="-80"/>
        <source>Top %n IPs copied</source>
        <translation type="unfinished"/>
    </message>
    <message>
        <location line="+5"/>
        <source>Don&apos;t &lt;panic&gt;
second line</source>
        <comment>two lines</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
