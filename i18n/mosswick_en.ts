<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>BuilderBody</name>
    <message numerus="yes">
        <source>%n pasted</source>
        <translation>
            <numerusform>%n pasted</numerusform>
            <numerusform>%n pasted</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CountStepper</name>
    <message numerus="yes">
        <source>%n configs</source>
        <translation>
            <numerusform>%n configs</numerusform>
            <numerusform>%n configs</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FailureWords</name>
    <message numerus="yes">
        <source>%n certificate not trusted</source>
        <translation>
            <numerusform>%n certificate not trusted</numerusform>
            <numerusform>%n certificate not trusted</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n certificate for another name</source>
        <translation>
            <numerusform>%n certificate for another name</numerusform>
            <numerusform>%n certificate for another name</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n certificate expired</source>
        <translation>
            <numerusform>%n certificate expired</numerusform>
            <numerusform>%n certificate expired</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n TLS too old</source>
        <translation>
            <numerusform>%n TLS too old</numerusform>
            <numerusform>%n TLS too old</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n bad server name</source>
        <translation>
            <numerusform>%n bad server name</numerusform>
            <numerusform>%n bad server name</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n download failed</source>
        <translation>
            <numerusform>%n download failed</numerusform>
            <numerusform>%n download failed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n TLS handshake failed</source>
        <translation>
            <numerusform>%n TLS handshake failed</numerusform>
            <numerusform>%n TLS handshake failed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n upgrade refused</source>
        <translation>
            <numerusform>%n upgrade refused</numerusform>
            <numerusform>%n upgrade refused</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tunnel silent</source>
        <translation>
            <numerusform>%n tunnel silent</numerusform>
            <numerusform>%n tunnel silent</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n connection refused</source>
        <translation>
            <numerusform>%n connection refused</numerusform>
            <numerusform>%n connection refused</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n no answer</source>
        <translation>
            <numerusform>%n no answer</numerusform>
            <numerusform>%n no answer</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n not an address</source>
        <translation>
            <numerusform>%n not an address</numerusform>
            <numerusform>%n not an address</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n failed</source>
        <translation>
            <numerusform>%n failed</numerusform>
            <numerusform>%n failed</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ResultsSection</name>
    <message numerus="yes">
        <source>Clean IPs, %n</source>
        <translation>
            <numerusform>Clean IPs, %n</numerusform>
            <numerusform>Clean IPs, %n</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ScanTuningCard</name>
    <message numerus="yes">
        <source>Best %n</source>
        <translation>
            <numerusform>Best %n</numerusform>
            <numerusform>Best %n</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ScanView</name>
    <message numerus="yes">
        <source>Done · %n clean</source>
        <translation>
            <numerusform>Done · %n clean</numerusform>
            <numerusform>Done · %n clean</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WorkbenchModel</name>
    <message numerus="yes">
        <source>Only %n clean IP found, so some configs will share one.</source>
        <translation>
            <numerusform>Only %n clean IP found, so some configs will share one.</numerusform>
            <numerusform>Only %n clean IP found, so some configs will share one.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Only %n clean IPs found, so some configs will share one.</source>
        <translation>
            <numerusform>Only %n clean IPs found, so some configs will share one.</numerusform>
            <numerusform>Only %n clean IPs found, so some configs will share one.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ageText</name>
    <message numerus="yes">
        <source>%n min ago</source>
        <translation>
            <numerusform>%n min ago</numerusform>
            <numerusform>%n min ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n h ago</source>
        <translation>
            <numerusform>%n h ago</numerusform>
            <numerusform>%n h ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n d ago</source>
        <translation>
            <numerusform>%n d ago</numerusform>
            <numerusform>%n d ago</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>mosswick::CopyActions</name>
    <message numerus="yes">
        <source>Top %n IPs copied</source>
        <translation>
            <numerusform>Top %n IPs copied</numerusform>
            <numerusform>Top %n IPs copied</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n configs copied</source>
        <translation>
            <numerusform>%n configs copied</numerusform>
            <numerusform>%n configs copied</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>mosswick::FailureSummary</name>
    <message numerus="yes">
        <source>%n upgrade refused: %1</source>
        <translation>
            <numerusform>%n upgrade refused: %1</numerusform>
            <numerusform>%n upgrade refused: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>mosswick::PhonePanel</name>
    <message numerus="yes">
        <source>Serving %n address(es)</source>
        <translation>
            <numerusform>Serving %n address</numerusform>
            <numerusform>Serving %n addresses</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>mosswick::ResultsSaver</name>
    <message numerus="yes">
        <source>Saved %n result(s) to %1</source>
        <translation>
            <numerusform>Saved %n result to %1</numerusform>
            <numerusform>Saved %n results to %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>mosswick::ScanSession</name>
    <message numerus="yes">
        <source>Scanning %n /24s, each address through a real tunnel…</source>
        <translation>
            <numerusform>Scanning %n /24, each address through a real tunnel…</numerusform>
            <numerusform>Scanning %n /24s, each address through a real tunnel…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Step 1 of 2: sampling a few addresses of each of %n /24s…</source>
        <translation>
            <numerusform>Step 1 of 2: sampling a few addresses of %n /24…</numerusform>
            <numerusform>Step 1 of 2: sampling a few addresses of each of %n /24s…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Step 2 of 2: scanning the best %n /24s whole…</source>
        <translation>
            <numerusform>Step 2 of 2: scanning the best %n /24 whole…</numerusform>
            <numerusform>Step 2 of 2: scanning the best %n /24s whole…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Showing this server&apos;s last scan (%n clean) — start a scan to test again</source>
        <translation>
            <numerusform>Showing this server&apos;s last scan (%n clean) — start a scan to test again</numerusform>
            <numerusform>Showing this server&apos;s last scan (%n clean) — start a scan to test again</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Measuring the speed of the best %n addresses…</source>
        <translation>
            <numerusform>Measuring the speed of the best address…</numerusform>
            <numerusform>Measuring the speed of the best %n addresses…</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>mosswick::ServerIntake</name>
    <message numerus="yes">
        <source>Parsed VLESS: %1  ·  used the first of %n links</source>
        <translation>
            <numerusform>Parsed VLESS: %1  ·  used the first of %n links</numerusform>
            <numerusform>Parsed VLESS: %1  ·  used the first of %n links</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Parsed VLESS: %1  ·  %n configs · same server</source>
        <translation>
            <numerusform>Parsed VLESS: %1  ·  %n configs · same server</numerusform>
            <numerusform>Parsed VLESS: %1  ·  %n configs · same server</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Parsed VLESS: %1  ·  %n configs · %2 servers</source>
        <translation>
            <numerusform>Parsed VLESS: %1  ·  %n configs · %2 servers</numerusform>
            <numerusform>Parsed VLESS: %1  ·  %n configs · %2 servers</numerusform>
        </translation>
    </message>
</context>
</TS>
