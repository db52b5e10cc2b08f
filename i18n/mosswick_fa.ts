<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa">
<context>
    <name>BestCard</name>
    <message>
        <source>Fastest: %1, %2 ms, %3</source>
        <translation>سریع‌ترین: %1، %2 میلی‌ثانیه، %3</translation>
    </message>
    <message>
        <source>Fastest: %1, %2 ms</source>
        <translation>سریع‌ترین: %1، %2 میلی‌ثانیه</translation>
    </message>
    <message>
        <source>Fastest</source>
        <translation>سریع‌ترین</translation>
    </message>
    <message>
        <source>TOP PICK</source>
        <translation>بهترین انتخاب</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>STABLE</source>
        <translation>پایدار</translation>
    </message>
    <message>
        <source>Copy best IP</source>
        <translation>کپی بهترین آی‌پی</translation>
    </message>
</context>
<context>
    <name>BuilderBody</name>
    <message>
        <source>Top N</source>
        <translation>برترین‌ها</translation>
    </message>
    <message>
        <source>Best for all</source>
        <translation>بهترین برای همه</translation>
    </message>
    <message>
        <source>Custom</source>
        <comment>build mode</comment>
        <translation>دستی</translation>
    </message>
    <message>
        <source>Configs</source>
        <translation>کانفیگ‌ها</translation>
    </message>
    <message numerus="yes">
        <source>%n pasted</source>
        <translation>
            <numerusform>%n لینک چسبانده‌شده</numerusform>
        </translation>
    </message>
    <message>
        <source>Generated configs</source>
        <translation>کانفیگ‌های ساخته‌شده</translation>
    </message>
    <message>
        <source>Testing…</source>
        <translation>در حال تست…</translation>
    </message>
    <message>
        <source>Test these</source>
        <translation>تست همین‌ها</translation>
    </message>
    <message>
        <source>Generate &amp; copy</source>
        <translation>ساخت و کپی</translation>
    </message>
</context>
<context>
    <name>ChipCell</name>
    <message>
        <source>Measuring</source>
        <translation>در حال سنجش</translation>
    </message>
    <message>
        <source>Dead</source>
        <translation>قطع</translation>
    </message>
    <message>
        <source>stale</source>
        <translation>کهنه</translation>
    </message>
    <message>
        <source>%1 ms, %2 ms faster than before</source>
        <translation>%1 میلی‌ثانیه، %2 میلی‌ثانیه سریع‌تر از قبل</translation>
    </message>
    <message>
        <source>%1 ms, %2 ms slower than before</source>
        <translation>%1 میلی‌ثانیه، %2 میلی‌ثانیه کندتر از قبل</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>%1 MB/s</source>
        <translation>%1 MB/s</translation>
    </message>
    <message>
        <source>Measuring speed</source>
        <translation>در حال سنجش سرعت</translation>
    </message>
    <message>
        <source>Speed not measured</source>
        <translation>سرعت سنجیده نشده</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Finds clean CDN edge addresses for your own VLESS server.
Settings are kept in quorvel_scanner_prefs.json beside the program when its
folder is writable and not a system folder (/usr, /opt), else in the user&apos;s
configuration folder (~/.config/Mosswick/).
Shortcuts: Ctrl+Enter starts or stops a scan; Ctrl+Shift+C generates and
copies the configs.</source>
        <translation>آی‌پی‌های تمیز لبهٔ CDN را برای سرور VLESS خودتان پیدا می‌کند.
تنظیمات در فایل quorvel_scanner_prefs.json کنار برنامه نگه داشته می‌شود، اگر
پوشهٔ برنامه قابل نوشتن باشد و پوشهٔ سیستمی (‎/usr، ‎/opt) نباشد؛ وگرنه در
پوشهٔ تنظیمات کاربر (‎~/.config/Mosswick/‎).
میان‌برها: Ctrl+Enter اسکن را شروع یا متوقف می‌کند؛ Ctrl+Shift+C کانفیگ‌ها را
می‌سازد و کپی می‌کند.</translation>
    </message>
    <message>
        <source>Displays this help.</source>
        <translation>همین راهنما را نشان می‌دهد.</translation>
    </message>
</context>
<context>
    <name>ConfigCard</name>
    <message>
        <source>Config: %1, open</source>
        <translation>کانفیگ: %1، باز</translation>
    </message>
    <message>
        <source>Config: %1, folded</source>
        <translation>کانفیگ: %1، بسته</translation>
    </message>
    <message>
        <source>Config</source>
        <translation>کانفیگ</translation>
    </message>
    <message>
        <source>Paste a vless:// link</source>
        <translation>لینک vless://‎ را اینجا بچسبانید</translation>
    </message>
    <message>
        <source>vless:// link</source>
        <translation>لینک vless://‎</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>چسباندن</translation>
    </message>
    <message>
        <source>Domain / SNI</source>
        <translation>دامنه / SNI</translation>
    </message>
    <message>
        <source>UUID</source>
        <translation>UUID</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>مسیر</translation>
    </message>
    <message>
        <source>Subnet</source>
        <translation>ساب‌نت</translation>
    </message>
    <message>
        <source>Scans use the pasted link&apos;s %1: %2</source>
        <translation>اسکن‌ها %1 لینک چسبانده‌شده را به کار می‌برند: %2</translation>
    </message>
</context>
<context>
    <name>CountStepper</name>
    <message>
        <source>Fewer configs</source>
        <translation>کانفیگ کمتر</translation>
    </message>
    <message numerus="yes">
        <source>%n configs</source>
        <translation>
            <numerusform>%n کانفیگ</numerusform>
        </translation>
    </message>
    <message>
        <source>More configs</source>
        <translation>کانفیگ بیشتر</translation>
    </message>
</context>
<context>
    <name>Dock</name>
    <message>
        <source>Copy top 5</source>
        <translation>کپی 5 آی‌پی برتر</translation>
    </message>
    <message>
        <source>Build configs</source>
        <translation>ساخت کانفیگ</translation>
    </message>
    <message>
        <source>Ctrl+Shift+C generates and copies the configs at once</source>
        <translation>با Ctrl+Shift+C کانفیگ‌ها یک‌جا ساخته و کپی می‌شوند</translation>
    </message>
</context>
<context>
    <name>FailureWords</name>
    <message>
        <source>The server&apos;s certificate is not trusted</source>
        <translation>گواهی سرور معتبر شناخته نمی‌شود</translation>
    </message>
    <message>
        <source>Check the server&apos;s certificate chain: it must lead to a root this computer trusts.</source>
        <translation>زنجیرهٔ گواهی سرور را بررسی کنید: باید به ریشه‌ای برسد که این رایانه به آن اعتماد دارد.</translation>
    </message>
    <message numerus="yes">
        <source>%n certificate not trusted</source>
        <translation>
            <numerusform>%n گواهی نامعتبر</numerusform>
        </translation>
    </message>
    <message>
        <source>The certificate names another server</source>
        <translation>گواهی به نام سرور دیگری است</translation>
    </message>
    <message>
        <source>Check the domain (SNI): the server&apos;s certificate must name it.</source>
        <translation>دامنه (SNI) را بررسی کنید: گواهی سرور باید به همین نام باشد.</translation>
    </message>
    <message numerus="yes">
        <source>%n certificate for another name</source>
        <translation>
            <numerusform>%n گواهی با نام دیگر</numerusform>
        </translation>
    </message>
    <message>
        <source>The certificate has expired or is not yet valid</source>
        <translation>گواهی منقضی شده یا هنوز معتبر نیست</translation>
    </message>
    <message>
        <source>Check the certificate&apos;s dates and this computer&apos;s clock.</source>
        <translation>تاریخ‌های گواهی و ساعت این رایانه را بررسی کنید.</translation>
    </message>
    <message numerus="yes">
        <source>%n certificate expired</source>
        <translation>
            <numerusform>%n گواهی منقضی</numerusform>
        </translation>
    </message>
    <message>
        <source>The server speaks only an old TLS version</source>
        <translation>سرور فقط نسخهٔ قدیمی TLS را پشتیبانی می‌کند</translation>
    </message>
    <message>
        <source>Check the server&apos;s TLS settings: it must offer TLS 1.2 or 1.3.</source>
        <translation>تنظیمات TLS سرور را بررسی کنید: باید TLS 1.2 یا 1.3 را ارائه کند.</translation>
    </message>
    <message numerus="yes">
        <source>%n TLS too old</source>
        <translation>
            <numerusform>%n نسخهٔ TLS قدیمی</numerusform>
        </translation>
    </message>
    <message>
        <source>The server name is not a valid host name</source>
        <translation>نام سرور یک نام میزبان معتبر نیست</translation>
    </message>
    <message>
        <source>Check the domain (SNI): it must be a host name like my-app.example.com.</source>
        <translation>دامنه (SNI) را بررسی کنید: باید نام میزبانی مانند my-app.example.com باشد.</translation>
    </message>
    <message numerus="yes">
        <source>%n bad server name</source>
        <translation>
            <numerusform>%n نام سرور نادرست</numerusform>
        </translation>
    </message>
    <message>
        <source>The download through the tunnel failed</source>
        <translation>دانلود از راه تونل ناموفق بود</translation>
    </message>
    <message>
        <source>Check that your server can reach the download host.</source>
        <translation>بررسی کنید که سرورتان به میزبان دانلود دسترسی داشته باشد.</translation>
    </message>
    <message numerus="yes">
        <source>%n download failed</source>
        <translation>
            <numerusform>%n دانلود ناموفق</numerusform>
        </translation>
    </message>
    <message>
        <source>The TLS handshake failed</source>
        <translation>دست‌دهی TLS ناموفق بود</translation>
    </message>
    <message>
        <source>Check that the server speaks TLS 1.2 or newer on this port.</source>
        <translation>بررسی کنید که سرور روی این پورت TLS 1.2 یا جدیدتر را پشتیبانی کند.</translation>
    </message>
    <message numerus="yes">
        <source>%n TLS handshake failed</source>
        <translation>
            <numerusform>%n دست‌دهی TLS ناموفق</numerusform>
        </translation>
    </message>
    <message>
        <source>The WebSocket upgrade was refused</source>
        <translation>ارتقای WebSocket رد شد</translation>
    </message>
    <message>
        <source>Check the path: the front must pass it to your server as WebSocket.</source>
        <translation>مسیر (path) را بررسی کنید: CDN باید آن را به‌صورت WebSocket به سرور شما برساند.</translation>
    </message>
    <message numerus="yes">
        <source>%n upgrade refused</source>
        <translation>
            <numerusform>%n ارتقا رد شد</numerusform>
        </translation>
    </message>
    <message>
        <source>The tunnel stayed silent</source>
        <translation>تونل پاسخی نداد</translation>
    </message>
    <message>
        <source>Check the UUID, and that your server can reach the internet.</source>
        <translation>شناسهٔ UUID را بررسی کنید و اینکه سرورتان به اینترنت دسترسی داشته باشد.</translation>
    </message>
    <message numerus="yes">
        <source>%n tunnel silent</source>
        <translation>
            <numerusform>%n تونل بی‌پاسخ</numerusform>
        </translation>
    </message>
    <message>
        <source>The addresses refused the connection</source>
        <translation>آدرس‌ها اتصال را رد کردند</translation>
    </message>
    <message>
        <source>Check the range and the port: nothing answers there. Try another subnet.</source>
        <translation>رنج و پورت را بررسی کنید: آنجا چیزی پاسخ نمی‌دهد. ساب‌نت دیگری را امتحان کنید.</translation>
    </message>
    <message numerus="yes">
        <source>%n connection refused</source>
        <translation>
            <numerusform>%n اتصال ردشده</numerusform>
        </translation>
    </message>
    <message>
        <source>The addresses did not answer</source>
        <translation>آدرس‌ها پاسخ ندادند</translation>
    </message>
    <message>
        <source>Check the range: these addresses drop connections. Try another subnet.</source>
        <translation>رنج را بررسی کنید: این آدرس‌ها اتصال‌ها را دور می‌ریزند. ساب‌نت دیگری را امتحان کنید.</translation>
    </message>
    <message numerus="yes">
        <source>%n no answer</source>
        <translation>
            <numerusform>%n بی‌پاسخ</numerusform>
        </translation>
    </message>
    <message>
        <source>The subnet is not a valid range</source>
        <translation>ساب‌نت یک رنج معتبر نیست</translation>
    </message>
    <message>
        <source>Check the subnet: three numbers from 0 to 255.</source>
        <translation>ساب‌نت را بررسی کنید: سه عدد از 0 تا 255.</translation>
    </message>
    <message numerus="yes">
        <source>%n not an address</source>
        <translation>
            <numerusform>%n آدرس نامعتبر</numerusform>
        </translation>
    </message>
    <message>
        <source>The probes failed</source>
        <translation>تست‌ها ناموفق بودند</translation>
    </message>
    <message>
        <source>Check the server&apos;s settings.</source>
        <translation>تنظیمات سرور را بررسی کنید.</translation>
    </message>
    <message numerus="yes">
        <source>%n failed</source>
        <translation>
            <numerusform>%n ناموفق</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HistoryPage</name>
    <message>
        <source>Back</source>
        <translation>بازگشت</translation>
    </message>
    <message>
        <source>History</source>
        <translation>تاریخچه</translation>
    </message>
    <message>
        <source>Re-checking…</source>
        <translation>در حال بررسی دوباره…</translation>
    </message>
    <message>
        <source>Recheck known-good</source>
        <translation>بررسی دوبارهٔ آی‌پی‌های سالم قبلی</translation>
    </message>
    <message>
        <source>Test again only the addresses the history knows to be good</source>
        <translation>فقط آدرس‌هایی را دوباره تست کن که طبق تاریخچه سالم بوده‌اند</translation>
    </message>
    <message>
        <source>Re-checking %1 of %2 known-good addresses…</source>
        <translation>در حال بررسی دوباره: %1 از %2 آی‌پی سالم قبلی…</translation>
    </message>
    <message>
        <source>%1 of %2 re-checked</source>
        <translation>%1 از %2 دوباره بررسی شد</translation>
    </message>
    <message>
        <source>Results %1</source>
        <translation>نتایج %1</translation>
    </message>
    <message>
        <source>Back to the runs</source>
        <translation>بازگشت به فهرست اسکن‌ها</translation>
    </message>
    <message>
        <source>No clean IPs in this run</source>
        <translation>در این اسکن آی‌پی تمیزی پیدا نشد</translation>
    </message>
    <message>
        <source>%1 clean</source>
        <translation>%1 تمیز</translation>
    </message>
    <message>
        <source>best %1 ms</source>
        <translation>بهترین %1 ms</translation>
    </message>
    <message>
        <source>none clean</source>
        <translation>بدون آی‌پی تمیز</translation>
    </message>
    <message>
        <source>%1, %2, %3, %4, %5, stopped</source>
        <translation>%1، %2، %3، %4، %5، متوقف‌شده</translation>
    </message>
    <message>
        <source>%1, %2, %3, %4, %5</source>
        <translation>%1، %2، %3، %4، %5</translation>
    </message>
    <message>
        <source>%1 · %2 · %3 · stopped</source>
        <translation>%1 · %2 · %3 · متوقف‌شده</translation>
    </message>
    <message>
        <source>%1 · %2 · %3</source>
        <translation>%1 · %2 · %3</translation>
    </message>
    <message>
        <source>%1, %2 ms, %3</source>
        <translation>%1، %2 میلی‌ثانیه، %3</translation>
    </message>
    <message>
        <source>Copied %1</source>
        <translation>%1 کپی شد</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <source>Scan first to build configs</source>
        <translation>برای ساخت کانفیگ، اول اسکن کنید</translation>
    </message>
    <message>
        <source>Mosswick</source>
        <translation>Mosswick</translation>
    </message>
    <message>
        <source>Orrinby edition</source>
        <translation>ویرایش Orrinby</translation>
    </message>
    <message>
        <source>History</source>
        <translation>تاریخچه</translation>
    </message>
    <message>
        <source>Serve to my phone</source>
        <translation>ارائه به گوشی</translation>
    </message>
    <message>
        <source>Appearance settings</source>
        <translation>تنظیمات ظاهر</translation>
    </message>
    <message>
        <source>Close app</source>
        <translation>بستن برنامه</translation>
    </message>
    <message>
        <source>Mosswick · clean edges for your own server</source>
        <translation>آی‌پی تمیز برای سرور خودتان · Mosswick</translation>
    </message>
    <message>
        <source>Every address is verified through a real tunnel. Nothing leaves but the probes.</source>
        <translation>هر آدرس از راه یک تونل واقعی تأیید می‌شود. جز بسته‌های تست، چیزی ارسال نمی‌شود.</translation>
    </message>
</context>
<context>
    <name>IpPickerDialog</name>
    <message>
        <source>Choose an IP for config #%1</source>
        <translation>انتخاب آی‌پی برای کانفیگ شمارهٔ %1</translation>
    </message>
    <message>
        <source>Type an IP — 69.46.46.7</source>
        <translation>آی‌پی را بنویسید — 69.46.46.7</translation>
    </message>
    <message>
        <source>Type an IP</source>
        <translation>آی‌پی را بنویسید</translation>
    </message>
    <message>
        <source>Use</source>
        <translation>استفاده</translation>
    </message>
    <message>
        <source>%1, %2 ms, current</source>
        <translation>%1، %2 میلی‌ثانیه، فعلی</translation>
    </message>
    <message>
        <source>%1, %2 ms</source>
        <translation>%1، %2 میلی‌ثانیه</translation>
    </message>
</context>
<context>
    <name>LatencyChip</name>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
</context>
<context>
    <name>LinkQrPopup</name>
    <message>
        <source>QR code of the link</source>
        <translation>کد QR لینک</translation>
    </message>
    <message>
        <source>Scan it in your phone&apos;s client to import this config.</source>
        <translation>آن را با برنامهٔ گوشی‌تان اسکن کنید تا این کانفیگ وارد شود.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
</context>
<context>
    <name>PhonePage</name>
    <message>
        <source>Back</source>
        <translation>بازگشت</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>گوشی</translation>
    </message>
    <message>
        <source>Add this URL to your phone&apos;s client (v2rayNG, Hiddify, NekoBox, Streisand, Shadowrocket) as a subscription. While this window is open, the addresses it serves are re-checked every 15 minutes and a failed one is replaced at once.</source>
        <translation>این نشانی را در برنامهٔ گوشی‌تان (v2rayNG، Hiddify، NekoBox، Streisand، Shadowrocket) به‌عنوان اشتراک (لینک ساب) اضافه کنید. تا وقتی این پنجره باز است، آدرس‌هایی که ارائه می‌شوند هر 15 دقیقه دوباره بررسی می‌شوند و آدرسی که از کار بیفتد فوراً جایگزین می‌شود.</translation>
    </message>
    <message>
        <source>Reachable from the local network</source>
        <translation>قابل دسترسی از شبکهٔ محلی</translation>
    </message>
    <message>
        <source>Plain HTTP: anyone on that network who can watch it reads your links and your UUID. Use it only on a network you trust.</source>
        <translation>این اتصال HTTP ساده است: هر کسی در آن شبکه که بتواند ترافیک را ببیند، لینک‌ها و UUID شما را می‌خواند. فقط در شبکه‌ای که به آن اعتماد دارید از آن استفاده کنید.</translation>
    </message>
    <message>
        <source>Stop serving</source>
        <translation>توقف ارائه</translation>
    </message>
    <message>
        <source>Serve to my phone</source>
        <translation>ارائه به گوشی</translation>
    </message>
    <message>
        <source>Listening on the local network</source>
        <translation>در حال شنود روی شبکهٔ محلی</translation>
    </message>
    <message>
        <source>Listening on this computer only</source>
        <translation>فقط روی همین رایانه در حال شنود</translation>
    </message>
    <message>
        <source>QR code of the subscription URL</source>
        <translation>کد QR نشانی اشتراک</translation>
    </message>
    <message>
        <source>Subscription URL</source>
        <translation>نشانی اشتراک</translation>
    </message>
    <message>
        <source>Last checked at %1</source>
        <translation>آخرین بررسی: %1</translation>
    </message>
</context>
<context>
    <name>PreviewRow</name>
    <message>
        <source>Config %1, %2</source>
        <translation>کانفیگ %1، %2</translation>
    </message>
    <message>
        <source>Config %1, no address</source>
        <translation>کانفیگ %1، بدون آدرس</translation>
    </message>
    <message>
        <source>Choose the IP for config %1: %2</source>
        <translation>انتخاب آی‌پی کانفیگ %1: %2</translation>
    </message>
    <message>
        <source>Picked by hand</source>
        <translation>انتخاب دستی</translation>
    </message>
    <message>
        <source>STALE</source>
        <translation>کهنه</translation>
    </message>
    <message>
        <source>Show config #%1 as a QR code</source>
        <translation>نمایش کانفیگ شمارهٔ %1 به‌صورت کد QR</translation>
    </message>
    <message>
        <source>Config #%1</source>
        <translation>کانفیگ شمارهٔ %1</translation>
    </message>
    <message>
        <source>Copy config #%1</source>
        <translation>کپی کانفیگ شمارهٔ %1</translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>[options]</source>
        <translation>[گزینه‌ها]</translation>
    </message>
    <message>
        <source>Usage: %1</source>
        <translation>استفاده: %1</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>گزینه‌ها:</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>اطلاعات نسخه را نمایش می‌دهد.</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <source>QT_LAYOUT_DIRECTION</source>
        <translation>RTL</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Scan</source>
        <translation>اسکن</translation>
    </message>
    <message>
        <source>Re-check</source>
        <translation>بررسی دوباره</translation>
    </message>
    <message>
        <source>Discovery</source>
        <translation>کشف رنج</translation>
    </message>
    <message>
        <source>Scan history unavailable: %1</source>
        <translation>تاریخچهٔ اسکن در دسترس نیست: %1</translation>
    </message>
</context>
<context>
    <name>ResultRow</name>
    <message>
        <source>%1, %2, %3 ms, %4</source>
        <translation>%1، %2، %3 میلی‌ثانیه، %4</translation>
    </message>
    <message>
        <source>%1, %2, %3 ms</source>
        <translation>%1، %2، %3 میلی‌ثانیه</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> ms</translation>
    </message>
</context>
<context>
    <name>ResultsSection</name>
    <message>
        <source>Clean IPs</source>
        <translation>آی‌پی‌های تمیز</translation>
    </message>
    <message numerus="yes">
        <source>Clean IPs, %n</source>
        <translation>
            <numerusform>آی‌پی‌های تمیز، %n</numerusform>
        </translation>
    </message>
    <message>
        <source>Results %1</source>
        <translation>نتایج %1</translation>
    </message>
    <message>
        <source>by delay</source>
        <translation>بر اساس تأخیر</translation>
    </message>
    <message>
        <source>by speed</source>
        <translation>بر اساس سرعت</translation>
    </message>
    <message>
        <source>by stability</source>
        <translation>بر اساس پایداری</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>تأخیر</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>سرعت</translation>
    </message>
    <message>
        <source>Stability</source>
        <translation>پایداری</translation>
    </message>
    <message>
        <source>List order</source>
        <translation>ترتیب فهرست</translation>
    </message>
    <message>
        <source>Best IP copied</source>
        <translation>بهترین آی‌پی کپی شد</translation>
    </message>
    <message>
        <source>Copied %1</source>
        <translation>%1 کپی شد</translation>
    </message>
    <message>
        <source>No clean IPs yet</source>
        <translation>هنوز آی‌پی تمیزی پیدا نشده</translation>
    </message>
    <message>
        <source>Start a scan. Every IP is verified through a real tunnel, and the fastest ones appear here, ranked.</source>
        <translation>اسکن را شروع کنید. هر آی‌پی از راه یک تونل واقعی تأیید می‌شود و سریع‌ترین‌ها به ترتیب همین‌جا نشان داده می‌شوند.</translation>
    </message>
</context>
<context>
    <name>SaveResults</name>
    <message>
        <source>Save results…</source>
        <translation>ذخیرهٔ نتایج…</translation>
    </message>
    <message>
        <source>Write the clean IPs to a CSV or JSON file</source>
        <translation>نوشتن آی‌پی‌های تمیز در فایل CSV یا JSON</translation>
    </message>
    <message>
        <source>Save results</source>
        <translation>ذخیرهٔ نتایج</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>فایل‌های CSV (*.csv)</translation>
    </message>
    <message>
        <source>JSON files (*.json)</source>
        <translation>فایل‌های JSON (*.json)</translation>
    </message>
</context>
<context>
    <name>ScanHero</name>
    <message>
        <source>%1 of %2 probed</source>
        <translation>%1 از %2 بررسی شد</translation>
    </message>
    <message>
        <source>of %1</source>
        <translation>از %1</translation>
    </message>
    <message>
        <source>Ctrl+Enter starts or stops the scan</source>
        <translation>با Ctrl+Enter اسکن شروع یا متوقف می‌شود</translation>
    </message>
</context>
<context>
    <name>ScanTuningCard</name>
    <message>
        <source>Scan</source>
        <translation>اسکن</translation>
    </message>
    <message>
        <source>Extra rounds</source>
        <translation>دورهای اضافه</translation>
    </message>
    <message>
        <source>Tests every clean address this many more times after the scan, for its loss and jitter. 0 keeps the single test.</source>
        <translation>پس از اسکن، هر آی‌پی تمیز این تعداد بار دیگر تست می‌شود تا اتلاف بسته و جیتر آن سنجیده شود. با 0 همان یک تست می‌ماند.</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>خاموش</translation>
    </message>
    <message>
        <source>Fewer extra rounds</source>
        <translation>دور اضافهٔ کمتر</translation>
    </message>
    <message>
        <source>More extra rounds</source>
        <translation>دور اضافهٔ بیشتر</translation>
    </message>
    <message>
        <source>Speed test</source>
        <translation>تست سرعت</translation>
    </message>
    <message>
        <source>Measures the download speed of the best addresses after the scan, one after another.</source>
        <translation>پس از اسکن، سرعت دانلود بهترین آدرس‌ها را یکی پس از دیگری می‌سنجد.</translation>
    </message>
    <message numerus="yes">
        <source>Best %n</source>
        <translation>
            <numerusform>%n تای برتر</numerusform>
        </translation>
    </message>
    <message>
        <source>Measure fewer addresses</source>
        <translation>سنجش آدرس‌های کمتر</translation>
    </message>
    <message>
        <source>Measure more addresses</source>
        <translation>سنجش آدرس‌های بیشتر</translation>
    </message>
</context>
<context>
    <name>ScanView</name>
    <message>
        <source>Ready — paste a VLESS config to begin.</source>
        <translation>آماده — برای شروع، یک کانفیگ VLESS بچسبانید.</translation>
    </message>
    <message>
        <source>Server %1 of %2</source>
        <translation>سرور %1 از %2</translation>
    </message>
    <message>
        <source>Paste a config, then start the scan</source>
        <translation>کانفیگ را بچسبانید، سپس اسکن را شروع کنید</translation>
    </message>
    <message>
        <source>Server %1 of %2 — testing each IP through a real tunnel…</source>
        <translation>سرور %1 از %2 — تست هر آی‌پی از راه تونل واقعی…</translation>
    </message>
    <message>
        <source>Testing each IP through a real tunnel…</source>
        <translation>تست هر آی‌پی از راه یک تونل واقعی…</translation>
    </message>
    <message>
        <source>Tap any IP to copy it</source>
        <translation>برای کپی، روی هر آی‌پی بزنید</translation>
    </message>
    <message>
        <source>Stopped — tap resume to continue</source>
        <translation>متوقف شد — برای ادامه «ادامهٔ اسکن» را بزنید</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>توقف</translation>
    </message>
    <message>
        <source>Scan again</source>
        <translation>اسکن دوباره</translation>
    </message>
    <message>
        <source>Resume scan</source>
        <translation>ادامهٔ اسکن</translation>
    </message>
    <message>
        <source>Start scan</source>
        <translation>شروع اسکن</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>آماده</translation>
    </message>
    <message>
        <source>Scanning</source>
        <translation>در حال اسکن</translation>
    </message>
    <message numerus="yes">
        <source>Done · %n clean</source>
        <translation>
            <numerusform>تمام شد · %n تمیز</numerusform>
        </translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>متوقف</translation>
    </message>
</context>
<context>
    <name>ScannerApp</name>
    <message>
        <source>Mosswick</source>
        <translation>Mosswick</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Original</source>
        <translation>اصلی</translation>
    </message>
    <message>
        <source>The full design as it was before any optimisation — every effect rich.</source>
        <translation>طراحی کامل، همان‌طور که پیش از هر بهینه‌سازی بود — همهٔ جلوه‌ها در کامل‌ترین حالت.</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>متعادل</translation>
    </message>
    <message>
        <source>Aurora stays, drawn the cheap way — light shadows, stepped glows, half-res lights.</source>
        <translation>شفق می‌ماند، اما کم‌هزینه کشیده می‌شود — سایه‌های سبک، درخشش‌های پله‌ای، نورهای نصف‌وضوح.</translation>
    </message>
    <message>
        <source>Performance</source>
        <translation>کارایی</translation>
    </message>
    <message>
        <source>Plain and fast — no aurora, no blur, no motion.</source>
        <translation>ساده و سریع — بدون شفق، بدون مات‌سازی، بدون حرکت.</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>بازگشت</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>ظاهر</translation>
    </message>
    <message>
        <source>Custom</source>
        <comment>appearance badge</comment>
        <translation>سفارشی</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>زبان</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>پیش‌تنظیم</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>سفارشی‌سازی</translation>
    </message>
    <message>
        <source>Animated aurora</source>
        <translation>شفق متحرک</translation>
    </message>
    <message>
        <source>The slow drift of the aurora lights. Off freezes the backdrop — the GPU stops redrawing it.</source>
        <translation>حرکت آرام نورهای شفق. خاموش که باشد پس‌زمینه ثابت می‌ماند — کارت گرافیک دیگر آن را از نو نمی‌کشد.</translation>
    </message>
    <message>
        <source>Aurora lights</source>
        <translation>نورهای شفق</translation>
    </message>
    <message>
        <source>The three coloured light discs. A full-screen layer — turning them off is the biggest single saving.</source>
        <translation>سه قرص نورانی رنگی. یک لایهٔ تمام‌صفحه — خاموش کردنشان بیشترین صرفه‌جویی را دارد.</translation>
    </message>
    <message>
        <source>Half-resolution aurora</source>
        <translation>شفق با نصف وضوح</translation>
    </message>
    <message>
        <source>Draws the aurora at a quarter of the pixels and upscales it. Same soft picture, far less GPU work.</source>
        <translation>شفق را با یک‌چهارم پیکسل‌ها می‌کشد و بزرگش می‌کند. همان تصویر نرم، با کار بسیار کمتر برای کارت گرافیک.</translation>
    </message>
    <message>
        <source>Light washes</source>
        <translation>هاله‌های رنگی</translation>
    </message>
    <message>
        <source>The soft colour washes behind the cards. Pure decoration; off is cheaper.</source>
        <translation>رنگ‌های ملایم پشت کارت‌ها. فقط تزئینی است؛ خاموش که باشد کم‌هزینه‌تر است.</translation>
    </message>
    <message>
        <source>Rich shadows</source>
        <translation>سایه‌های پرجزئیات</translation>
    </message>
    <message>
        <source>The deep, soft shadows of the original look. Off uses light shadows — flatter, faster to draw.</source>
        <translation>سایه‌های عمیق و نرم ظاهر اصلی. خاموش که باشد سایه‌های سبک به کار می‌رود — تخت‌تر و سریع‌تر.</translation>
    </message>
    <message>
        <source>Blurred glow</source>
        <translation>درخشش مات</translation>
    </message>
    <message>
        <source>Real blur filters for glows like the ring halo. Off paints a stepped halo instead — reads the same, no blur pass.</source>
        <translation>فیلتر مات‌سازی واقعی برای درخشش‌ها، مثل هالهٔ حلقه. خاموش که باشد هاله‌ای پله‌ای کشیده می‌شود — همان حس، بدون مات‌سازی.</translation>
    </message>
    <message>
        <source>Dock blur</source>
        <translation>مات‌سازی نوار پایین</translation>
    </message>
    <message>
        <source>Blur behind the bottom bar. One of the priciest effects while scrolling.</source>
        <translation>مات‌سازی پشت نوار پایین. هنگام پیمایش، یکی از پرهزینه‌ترین جلوه‌هاست.</translation>
    </message>
    <message>
        <source>Button flow</source>
        <translation>جریان دکمه</translation>
    </message>
    <message>
        <source>The moving gradient on the scan button while a scan runs.</source>
        <translation>گرادیان متحرک روی دکمهٔ اسکن، هنگامی که اسکن در جریان است.</translation>
    </message>
    <message>
        <source>Ring glow</source>
        <translation>درخشش حلقه</translation>
    </message>
    <message>
        <source>The halo around the scan ring, and its gradient arc. Off draws the arc in one flat colour.</source>
        <translation>هالهٔ دور حلقهٔ اسکن و کمان گرادیانی آن. خاموش که باشد کمان با یک رنگ ساده کشیده می‌شود.</translation>
    </message>
    <message>
        <source>Row animations</source>
        <translation>پویانمایی ردیف‌ها</translation>
    </message>
    <message>
        <source>Result rows fade and rise as they arrive.</source>
        <translation>ردیف‌های نتیجه هنگام رسیدن، آرام پدیدار می‌شوند و بالا می‌آیند.</translation>
    </message>
    <message>
        <source>Lightweight rows</source>
        <translation>ردیف‌های سبک</translation>
    </message>
    <message>
        <source>Drops each result row’s extra layer once its entrance ends. Invisible — pure speed with many results.</source>
        <translation>لایهٔ اضافهٔ هر ردیف نتیجه را پس از پایان ورودش حذف می‌کند. دیده نمی‌شود — فقط سرعت بیشتر با نتایج زیاد.</translation>
    </message>
    <message>
        <source>Frame rate</source>
        <translation>نرخ فریم</translation>
    </message>
    <message>
        <source>Refresh-rate cap</source>
        <translation>سقف نرخ نوسازی</translation>
    </message>
    <message>
        <source>Caps this app’s display refresh rate. Lower can feel steadier on weak GPUs and is kinder to the battery; Max uses your screen’s full rate.</source>
        <translation>نرخ نوسازی نمایش این برنامه را محدود می‌کند. مقدار کمتر روی کارت‌های گرافیک ضعیف یکنواخت‌تر به نظر می‌رسد و باتری را کمتر مصرف می‌کند؛ «حداکثر» از نرخ کامل صفحه‌نمایش شما استفاده می‌کند.</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>حداکثر</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>اسکن</translation>
    </message>
    <message>
        <source>Ports</source>
        <translation>پورت‌ها</translation>
    </message>
    <message>
        <source>Each address is tested on each of these ports, joined by commas (the CDN&apos;s TLS ports are 443, 2053, 2083, 2087, 2096 and 8443). Empty: the link&apos;s own port. Results and links keep the port that was clean.</source>
        <translation>هر آدرس روی تک‌تک این پورت‌ها آزمایش می‌شود؛ پورت‌ها را با ویرگول انگلیسی جدا کنید (پورت‌های TLS شبکهٔ CDN این‌ها هستند: 443، 2053، 2083، 2087، 2096 و 8443). خالی: پورت خود لینک. نتیجه‌ها و لینک‌ها پورتی را نگه می‌دارند که روی آن تمیز بود.</translation>
    </message>
    <message>
        <source>Changes apply instantly and are saved automatically.</source>
        <translation>تغییرات فوراً اعمال و خودکار ذخیره می‌شوند.</translation>
    </message>
</context>
<context>
    <name>TunnelWarning</name>
    <message>
        <source>Interface %1</source>
        <translation>رابط %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Scan anyway</source>
        <translation>با این حال اسکن کن</translation>
    </message>
</context>
<context>
    <name>TypedPick</name>
    <message>
        <source>Enter a valid IPv4 address.</source>
        <translation>یک آدرس IPv4 معتبر وارد کنید.</translation>
    </message>
    <message>
        <source>That IP is not among the clean IPs found.</source>
        <translation>این آی‌پی جزو آی‌پی‌های تمیز پیداشده نیست.</translation>
    </message>
</context>
<context>
    <name>WorkbenchModel</name>
    <message>
        <source>Every config uses the fastest IP.</source>
        <translation>همهٔ کانفیگ‌ها از سریع‌ترین آی‌پی استفاده می‌کنند.</translation>
    </message>
    <message>
        <source>Pick the IP for each config yourself.</source>
        <translation>آی‌پی هر کانفیگ را خودتان انتخاب کنید.</translation>
    </message>
    <message>
        <source>Each config gets the next-best IP.</source>
        <translation>هر کانفیگ، آی‌پی بعدی در رتبه‌بندی را می‌گیرد.</translation>
    </message>
    <message numerus="yes">
        <source>Only %n clean IP found, so some configs will share one.</source>
        <translation>
            <numerusform>فقط %n آی‌پی تمیز پیدا شد؛ چند کانفیگ آی‌پی مشترک خواهند داشت.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Only %n clean IPs found, so some configs will share one.</source>
        <translation>
            <numerusform>فقط %n آی‌پی تمیز پیدا شد؛ چند کانفیگ آی‌پی مشترک خواهند داشت.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WorkbenchSheet</name>
    <message>
        <source>Build configs</source>
        <translation>ساخت کانفیگ</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
    <message>
        <source>Scan first to build configs.</source>
        <translation>برای ساخت کانفیگ، اول اسکن کنید.</translation>
    </message>
</context>
<context>
    <name>ageText</name>
    <message>
        <source>just now</source>
        <translation>همین الان</translation>
    </message>
    <message numerus="yes">
        <source>%n min ago</source>
        <translation>
            <numerusform>%n دقیقه پیش</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n h ago</source>
        <translation>
            <numerusform>%n ساعت پیش</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n d ago</source>
        <translation>
            <numerusform>%n روز پیش</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>mosswick::CopyActions</name>
    <message>
        <source>No clean IPs yet</source>
        <translation>هنوز آی‌پی تمیزی پیدا نشده</translation>
    </message>
    <message numerus="yes">
        <source>Top %n IPs copied</source>
        <translation>
            <numerusform>%n آی‌پی برتر کپی شد</numerusform>
        </translation>
    </message>
    <message>
        <source>Copied: Config #%1</source>
        <translation>کپی شد: کانفیگ شمارهٔ %1</translation>
    </message>
    <message>
        <source>No clean IPs to generate configs from</source>
        <translation>آی‌پی تمیزی برای ساخت کانفیگ وجود ندارد</translation>
    </message>
    <message numerus="yes">
        <source>%n configs copied</source>
        <translation>
            <numerusform>%n کانفیگ کپی شد</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>mosswick::FailureSummary</name>
    <message>
        <source>The WebSocket upgrade was refused (%1)</source>
        <translation>ارتقای WebSocket رد شد (%1)</translation>
    </message>
    <message numerus="yes">
        <source>%n upgrade refused: %1</source>
        <translation>
            <numerusform>%n ارتقا رد شد: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>mosswick::PhonePanel</name>
    <message>
        <source>Not serving</source>
        <translation>ارائه نمی‌شود</translation>
    </message>
    <message>
        <source>Paste your vless:// link first</source>
        <translation>اول لینک vless://‎ خود را بچسبانید</translation>
    </message>
    <message>
        <source>mosswick-scan serve is running on this computer and serves this URL</source>
        <translation>دستور mosswick-scan serve روی همین رایانه در حال اجراست و این نشانی را ارائه می‌کند</translation>
    </message>
    <message>
        <source>Checking addresses…</source>
        <translation>در حال بررسی آدرس‌ها…</translation>
    </message>
    <message>
        <source>%1 · %2 ms</source>
        <translation>%1 · %2 ms</translation>
    </message>
    <message>
        <source>No clean address yet: scan your subnet first</source>
        <translation>هنوز آی‌پی تمیزی نیست: اول ساب‌نت خود را اسکن کنید</translation>
    </message>
    <message numerus="yes">
        <source>Serving %n address(es)</source>
        <translation>
            <numerusform>در حال ارائهٔ %n آدرس</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>mosswick::PortSetting</name>
    <message>
        <source>Ports: at most %1, not %2</source>
        <translation>پورت‌ها: حداکثر %1، نه %2</translation>
    </message>
    <message>
        <source>Ports: “%1” is not a port. Write ports from 1 to 65535 joined by commas, like 443,2053,8443</source>
        <translation>پورت‌ها: «%1» پورت نیست. پورت‌هایی از 1 تا 65535 بنویسید و با ویرگول انگلیسی جدا کنید، مثل 443,2053,8443</translation>
    </message>
    <message>
        <source>Ports: %1 is named twice</source>
        <translation>پورت‌ها: %1 دو بار آمده است</translation>
    </message>
</context>
<context>
    <name>mosswick::ResultsModel</name>
    <message>
        <source>loss %1 % · jitter %2 ms</source>
        <translation>اتلاف %1٪ · جیتر %2 ms</translation>
    </message>
    <message>
        <source>%1 MB/s</source>
        <translation>%1 MB/s</translation>
    </message>
    <message>
        <source>speed test failed</source>
        <translation>تست سرعت ناموفق بود</translation>
    </message>
    <message>
        <source>slow, lossy</source>
        <translation>کند، پراتلاف</translation>
    </message>
    <message>
        <source>slow</source>
        <translation>کند</translation>
    </message>
    <message>
        <source>lossy</source>
        <translation>پراتلاف</translation>
    </message>
</context>
<context>
    <name>mosswick::ResultsSaver</name>
    <message>
        <source>Nothing to save yet: scan first</source>
        <translation>هنوز چیزی برای ذخیره نیست: اول اسکن کنید</translation>
    </message>
    <message>
        <source>Could not save: only a file on this computer can be written</source>
        <translation>ذخیره نشد: فقط در فایلی روی همین رایانه می‌توان نوشت</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>ذخیرهٔ %1 انجام نشد: %2</translation>
    </message>
    <message numerus="yes">
        <source>Saved %n result(s) to %1</source>
        <translation>
            <numerusform>%n نتیجه در %1 ذخیره شد</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>mosswick::RetestRunner</name>
    <message>
        <source>Nothing to test yet</source>
        <translation>هنوز چیزی برای تست نیست</translation>
    </message>
    <message>
        <source>No config loaded — paste a VLESS link first.</source>
        <translation>کانفیگی بارگذاری نشده — اول یک لینک VLESS بچسبانید.</translation>
    </message>
    <message>
        <source>Test failed</source>
        <translation>تست ناموفق بود</translation>
    </message>
</context>
<context>
    <name>mosswick::RouteWarning</name>
    <message>
        <source>A VPN or tunnel is in the way</source>
        <translation>یک فیلترشکن یا تونل سر راه است</translation>
    </message>
    <message>
        <source>This scan would go out through %1, a tunnel such as a VPN or a proxy&apos;s network device. The delays would be the tunnel&apos;s, and an address that is clean through it may be blocked without it. Turn the VPN off and scan again for results that hold on this network.</source>
        <translation>این اسکن از راه %1 بیرون می‌رود؛ تونلی مانند فیلترشکن یا دستگاه شبکهٔ یک پروکسی. تأخیرها مال تونل خواهند بود، و آدرسی که از راه آن تمیز است ممکن است بدون آن مسدود باشد. فیلترشکن را خاموش کنید و دوباره اسکن کنید تا نتیجه‌هایی بگیرید که روی همین شبکه معتبرند.</translation>
    </message>
    <message>
        <source>Suspect: answered in under 1 ms, faster than any path to the CDN. Likely a proxy or VPN on this machine answered for it.</source>
        <translation>مشکوک: در کمتر از 1 میلی‌ثانیه پاسخ داد، سریع‌تر از هر مسیری تا CDN. احتمالاً یک پروکسی یا فیلترشکن روی همین رایانه به جای آن پاسخ داده است.</translation>
    </message>
</context>
<context>
    <name>mosswick::RunHistory</name>
    <message>
        <source>No scan history is kept here</source>
        <translation>اینجا تاریخچهٔ اسکن نگه داشته نمی‌شود</translation>
    </message>
    <message>
        <source>Load a server to see its past scans</source>
        <translation>برای دیدن اسکن‌های قبلی یک سرور، آن را بارگذاری کنید</translation>
    </message>
    <message>
        <source>Reading the history…</source>
        <translation>در حال خواندن تاریخچه…</translation>
    </message>
    <message>
        <source>No scans of this server yet</source>
        <translation>هنوز این سرور اسکن نشده است</translation>
    </message>
    <message>
        <source>from %1</source>
        <translation>از اسکن %1</translation>
    </message>
    <message>
        <source>known-good addresses</source>
        <translation>آی‌پی‌های سالم قبلی</translation>
    </message>
    <message>
        <source>Reading the known-good addresses…</source>
        <translation>در حال خواندن آی‌پی‌های سالم قبلی…</translation>
    </message>
    <message>
        <source>No known-good addresses yet: scan first</source>
        <translation>هنوز آی‌پی سالم قبلی‌ای نیست: اول اسکن کنید</translation>
    </message>
    <message>
        <source>Re-checking %1 known-good addresses…</source>
        <translation>در حال بررسی دوبارهٔ %1 آی‌پی سالم قبلی…</translation>
    </message>
    <message>
        <source>Re-check done · %1 of %2 still clean</source>
        <translation>بررسی دوباره تمام شد · %1 از %2 هنوز تمیز است</translation>
    </message>
    <message>
        <source>Re-check · known-good addresses</source>
        <translation>بررسی دوباره · آی‌پی‌های سالم قبلی</translation>
    </message>
</context>
<context>
    <name>mosswick::ScanSession</name>
    <message>
        <source>%1 — %2</source>
        <translation>%1 — %2</translation>
    </message>
    <message numerus="yes">
        <source>Scanning %n /24s, each address through a real tunnel…</source>
        <translation>
            <numerusform>در حال اسکن %n رنج ‎/24، هر آدرس از راه یک تونل واقعی…</numerusform>
        </translation>
    </message>
    <message>
        <source>Paste a VLESS config first to load your server</source>
        <translation>اول یک کانفیگ VLESS بچسبانید تا سرورتان بارگذاری شود</translation>
    </message>
    <message>
        <source>Please paste a VLESS config above to load your server.</source>
        <translation>لطفاً کانفیگ VLESS را در بالا بچسبانید تا سرورتان بارگذاری شود.</translation>
    </message>
    <message>
        <source>Subnet: a block is written as its first address and size, like 104.16.0.0/12</source>
        <translation>ساب‌نت: بلوک با نخستین آدرس و اندازه‌اش نوشته می‌شود، مانند 104.16.0.0/12</translation>
    </message>
    <message>
        <source>Subnet: /%1 is too large; blocks from /8 to /24 only</source>
        <translation>ساب‌نت: ‎/%1 بیش از حد بزرگ است؛ فقط بلوک‌های ‎/8 تا ‎/24</translation>
    </message>
    <message>
        <source>Subnet: /%1 is smaller than a /24; blocks from /8 to /24 only</source>
        <translation>ساب‌نت: ‎/%1 کوچک‌تر از ‎/24 است؛ فقط بلوک‌های ‎/8 تا ‎/24</translation>
    </message>
    <message>
        <source>Subnet: that block starts at %1</source>
        <translation>ساب‌نت: این بلوک از %1 شروع می‌شود</translation>
    </message>
    <message>
        <source>Subnet: three numbers from 0 to 255, like 104.16.5</source>
        <translation>ساب‌نت: سه عدد از 0 تا 255، مانند 104.16.5</translation>
    </message>
    <message numerus="yes">
        <source>Step 1 of 2: sampling a few addresses of each of %n /24s…</source>
        <translation>
            <numerusform>مرحلهٔ 1 از 2: نمونه‌برداری از چند آدرس در هر یک از %n رنج ‎/24…</numerusform>
        </translation>
    </message>
    <message>
        <source>Step 2 of 2: scanning the best /24 whole…</source>
        <translation>مرحلهٔ 2 از 2: اسکن کامل بهترین بلوک /24…</translation>
    </message>
    <message numerus="yes">
        <source>Step 2 of 2: scanning the best %n /24s whole…</source>
        <translation>
            <numerusform>مرحلهٔ 2 از 2: اسکن کامل %n رنج ‎/24 برتر…</numerusform>
        </translation>
    </message>
    <message>
        <source>from %1, on another network</source>
        <translation>از اسکن %1، روی شبکه‌ای دیگر</translation>
    </message>
    <message>
        <source>from %1</source>
        <translation>از اسکن %1</translation>
    </message>
    <message numerus="yes">
        <source>Showing this server&apos;s last scan (%n clean) — start a scan to test again</source>
        <translation>
            <numerusform>آخرین اسکن این سرور (%n تمیز) نمایش داده می‌شود — برای تست دوباره، اسکن را شروع کنید</numerusform>
        </translation>
    </message>
    <message>
        <source>Round %1 of %2: testing the clean addresses again…</source>
        <translation>دور %1 از %2: تست دوبارهٔ آی‌پی‌های تمیز…</translation>
    </message>
    <message>
        <source>Measuring the speed of the best address…</source>
        <translation>در حال سنجش سرعت بهترین آدرس…</translation>
    </message>
    <message numerus="yes">
        <source>Measuring the speed of the best %n addresses…</source>
        <translation>
            <numerusform>در حال سنجش سرعت %n آدرس برتر…</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>mosswick::ServerIntake</name>
    <message>
        <source>No config loaded</source>
        <translation>کانفیگی بارگذاری نشده</translation>
    </message>
    <message>
        <source>No valid vless:// link found</source>
        <translation>هیچ لینک vless://‎ معتبری پیدا نشد</translation>
    </message>
    <message>
        <source>No config loaded — paste a VLESS link first.</source>
        <translation>کانفیگی بارگذاری نشده — اول یک لینک VLESS بچسبانید.</translation>
    </message>
    <message>
        <source>Config parsed</source>
        <translation>کانفیگ خوانده شد</translation>
    </message>
    <message>
        <source>No valid vless:// link found.</source>
        <translation>هیچ لینک vless://‎ معتبری پیدا نشد.</translation>
    </message>
    <message numerus="yes">
        <source>Parsed VLESS: %1  ·  used the first of %n links</source>
        <translation>
            <numerusform>کانفیگ VLESS خوانده شد: %1  ·  اولین لینک از %n لینک به کار رفت</numerusform>
        </translation>
    </message>
    <message>
        <source>Parsed VLESS: %1</source>
        <translation>کانفیگ VLESS خوانده شد: %1</translation>
    </message>
    <message numerus="yes">
        <source>Parsed VLESS: %1  ·  %n configs · same server</source>
        <translation>
            <numerusform>کانفیگ VLESS خوانده شد: %1  ·  %n کانفیگ · یک سرور</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Parsed VLESS: %1  ·  %n configs · %2 servers</source>
        <translation>
            <numerusform>کانفیگ VLESS خوانده شد: %1  ·  %n کانفیگ · %2 سرور</numerusform>
        </translation>
    </message>
    <message>
        <source>Clipboard does not contain a vless:// link.</source>
        <translation>کلیپ‌بورد لینک vless://‎ ندارد.</translation>
    </message>
    <message>
        <source>Clipboard is empty or unreadable — paste the link in the field below.</source>
        <translation>کلیپ‌بورد خالی است یا خوانده نمی‌شود — لینک را در کادر زیر بچسبانید.</translation>
    </message>
</context>
<context>
    <name>mosswick::UiLanguage</name>
    <message>
        <source>System</source>
        <translation>سیستم</translation>
    </message>
</context>
</TS>
