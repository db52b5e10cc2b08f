<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>BestCard</name>
    <message>
        <source>Fastest: %1, %2 ms, %3</source>
        <translation>最快：%1，%2 毫秒，%3</translation>
    </message>
    <message>
        <source>Fastest: %1, %2 ms</source>
        <translation>最快：%1，%2 毫秒</translation>
    </message>
    <message>
        <source>Fastest</source>
        <translation>最快</translation>
    </message>
    <message>
        <source>TOP PICK</source>
        <translation>首选</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>STABLE</source>
        <translation>稳定</translation>
    </message>
    <message>
        <source>Copy best IP</source>
        <translation>复制最佳 IP</translation>
    </message>
</context>
<context>
    <name>BuilderBody</name>
    <message>
        <source>Top N</source>
        <translation>前 N 个</translation>
    </message>
    <message>
        <source>Best for all</source>
        <translation>全用最佳</translation>
    </message>
    <message>
        <source>Custom</source>
        <comment>build mode</comment>
        <translation>手动</translation>
    </message>
    <message>
        <source>Configs</source>
        <translation>配置</translation>
    </message>
    <message numerus="yes">
        <source>%n pasted</source>
        <translation>
            <numerusform>已粘贴 %n 个</numerusform>
        </translation>
    </message>
    <message>
        <source>Generated configs</source>
        <translation>已生成的配置</translation>
    </message>
    <message>
        <source>Testing…</source>
        <translation>测试中…</translation>
    </message>
    <message>
        <source>Test these</source>
        <translation>测试这些</translation>
    </message>
    <message>
        <source>Generate &amp; copy</source>
        <translation>生成并复制</translation>
    </message>
</context>
<context>
    <name>ChipCell</name>
    <message>
        <source>Measuring</source>
        <translation>测量中</translation>
    </message>
    <message>
        <source>Dead</source>
        <translation>失效</translation>
    </message>
    <message>
        <source>stale</source>
        <translation>过时</translation>
    </message>
    <message>
        <source>%1 ms, %2 ms faster than before</source>
        <translation>%1 毫秒，比之前快 %2 毫秒</translation>
    </message>
    <message>
        <source>%1 ms, %2 ms slower than before</source>
        <translation>%1 毫秒，比之前慢 %2 毫秒</translation>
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
        <translation>正在测速</translation>
    </message>
    <message>
        <source>Speed not measured</source>
        <translation>未测速</translation>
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
        <translation>为自己的 VLESS 服务器寻找可用的 CDN 边缘 IP（优选 IP）。
程序所在文件夹可写且不是系统文件夹 (/usr、/opt) 时，设置保存在程序旁的
quorvel_scanner_prefs.json 中；否则保存在用户配置文件夹
(~/.config/Mosswick/) 中。
快捷键：Ctrl+Enter 开始或停止扫描；Ctrl+Shift+C 生成并复制配置。</translation>
    </message>
    <message>
        <source>Displays this help.</source>
        <translation>显示此帮助。</translation>
    </message>
</context>
<context>
    <name>ConfigCard</name>
    <message>
        <source>Config: %1, open</source>
        <translation>配置：%1，已展开</translation>
    </message>
    <message>
        <source>Config: %1, folded</source>
        <translation>配置：%1，已收起</translation>
    </message>
    <message>
        <source>Config</source>
        <translation>配置</translation>
    </message>
    <message>
        <source>Paste a vless:// link</source>
        <translation>粘贴 vless:// 链接</translation>
    </message>
    <message>
        <source>vless:// link</source>
        <translation>vless:// 链接</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Domain / SNI</source>
        <translation>域名 / SNI</translation>
    </message>
    <message>
        <source>UUID</source>
        <translation>UUID</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>Subnet</source>
        <translation>网段</translation>
    </message>
    <message>
        <source>Scans use the pasted link&apos;s %1: %2</source>
        <translation>扫描使用已粘贴链接中的 %1：%2</translation>
    </message>
</context>
<context>
    <name>CountStepper</name>
    <message>
        <source>Fewer configs</source>
        <translation>减少配置</translation>
    </message>
    <message numerus="yes">
        <source>%n configs</source>
        <translation>
            <numerusform>%n 个配置</numerusform>
        </translation>
    </message>
    <message>
        <source>More configs</source>
        <translation>增加配置</translation>
    </message>
</context>
<context>
    <name>Dock</name>
    <message>
        <source>Copy top 5</source>
        <translation>复制前 5 个</translation>
    </message>
    <message>
        <source>Build configs</source>
        <translation>生成配置</translation>
    </message>
    <message>
        <source>Ctrl+Shift+C generates and copies the configs at once</source>
        <translation>Ctrl+Shift+C 一键生成并复制配置</translation>
    </message>
</context>
<context>
    <name>FailureWords</name>
    <message>
        <source>The server&apos;s certificate is not trusted</source>
        <translation>服务器证书不受信任</translation>
    </message>
    <message>
        <source>Check the server&apos;s certificate chain: it must lead to a root this computer trusts.</source>
        <translation>请检查服务器的证书链：它必须通向本机信任的根证书。</translation>
    </message>
    <message numerus="yes">
        <source>%n certificate not trusted</source>
        <translation>
            <numerusform>%n 证书不受信任</numerusform>
        </translation>
    </message>
    <message>
        <source>The certificate names another server</source>
        <translation>证书与服务器名称不符</translation>
    </message>
    <message>
        <source>Check the domain (SNI): the server&apos;s certificate must name it.</source>
        <translation>请检查域名 (SNI)：服务器证书必须包含该名称。</translation>
    </message>
    <message numerus="yes">
        <source>%n certificate for another name</source>
        <translation>
            <numerusform>%n 证书名称不符</numerusform>
        </translation>
    </message>
    <message>
        <source>The certificate has expired or is not yet valid</source>
        <translation>证书已过期或尚未生效</translation>
    </message>
    <message>
        <source>Check the certificate&apos;s dates and this computer&apos;s clock.</source>
        <translation>请检查证书的有效期和本机时钟。</translation>
    </message>
    <message numerus="yes">
        <source>%n certificate expired</source>
        <translation>
            <numerusform>%n 证书过期</numerusform>
        </translation>
    </message>
    <message>
        <source>The server speaks only an old TLS version</source>
        <translation>服务器只支持旧版 TLS</translation>
    </message>
    <message>
        <source>Check the server&apos;s TLS settings: it must offer TLS 1.2 or 1.3.</source>
        <translation>请检查服务器的 TLS 设置：必须提供 TLS 1.2 或 1.3。</translation>
    </message>
    <message numerus="yes">
        <source>%n TLS too old</source>
        <translation>
            <numerusform>%n TLS 版本过旧</numerusform>
        </translation>
    </message>
    <message>
        <source>The server name is not a valid host name</source>
        <translation>服务器名称不是有效的主机名</translation>
    </message>
    <message>
        <source>Check the domain (SNI): it must be a host name like my-app.example.com.</source>
        <translation>请检查域名 (SNI)：必须是 my-app.example.com 这样的主机名。</translation>
    </message>
    <message numerus="yes">
        <source>%n bad server name</source>
        <translation>
            <numerusform>%n 服务器名称无效</numerusform>
        </translation>
    </message>
    <message>
        <source>The download through the tunnel failed</source>
        <translation>通过隧道下载失败</translation>
    </message>
    <message>
        <source>Check that your server can reach the download host.</source>
        <translation>请检查服务器能否访问下载主机。</translation>
    </message>
    <message numerus="yes">
        <source>%n download failed</source>
        <translation>
            <numerusform>%n 下载失败</numerusform>
        </translation>
    </message>
    <message>
        <source>The TLS handshake failed</source>
        <translation>TLS 握手失败</translation>
    </message>
    <message>
        <source>Check that the server speaks TLS 1.2 or newer on this port.</source>
        <translation>请检查服务器在此端口上是否支持 TLS 1.2 或更高版本。</translation>
    </message>
    <message numerus="yes">
        <source>%n TLS handshake failed</source>
        <translation>
            <numerusform>%n TLS 握手失败</numerusform>
        </translation>
    </message>
    <message>
        <source>The WebSocket upgrade was refused</source>
        <translation>WebSocket 升级被拒绝</translation>
    </message>
    <message>
        <source>Check the path: the front must pass it to your server as WebSocket.</source>
        <translation>请检查路径：CDN 前端必须以 WebSocket 方式将其转发到服务器。</translation>
    </message>
    <message numerus="yes">
        <source>%n upgrade refused</source>
        <translation>
            <numerusform>%n 升级被拒绝</numerusform>
        </translation>
    </message>
    <message>
        <source>The tunnel stayed silent</source>
        <translation>隧道没有响应</translation>
    </message>
    <message>
        <source>Check the UUID, and that your server can reach the internet.</source>
        <translation>请检查 UUID，并确认服务器能访问互联网。</translation>
    </message>
    <message numerus="yes">
        <source>%n tunnel silent</source>
        <translation>
            <numerusform>%n 隧道无响应</numerusform>
        </translation>
    </message>
    <message>
        <source>The addresses refused the connection</source>
        <translation>这些地址拒绝了连接</translation>
    </message>
    <message>
        <source>Check the range and the port: nothing answers there. Try another subnet.</source>
        <translation>请检查网段和端口：那里没有任何响应。换一个网段试试。</translation>
    </message>
    <message numerus="yes">
        <source>%n connection refused</source>
        <translation>
            <numerusform>%n 连接被拒绝</numerusform>
        </translation>
    </message>
    <message>
        <source>The addresses did not answer</source>
        <translation>这些地址没有响应</translation>
    </message>
    <message>
        <source>Check the range: these addresses drop connections. Try another subnet.</source>
        <translation>请检查网段：这些地址会丢弃连接。换一个网段试试。</translation>
    </message>
    <message numerus="yes">
        <source>%n no answer</source>
        <translation>
            <numerusform>%n 无响应</numerusform>
        </translation>
    </message>
    <message>
        <source>The subnet is not a valid range</source>
        <translation>网段无效</translation>
    </message>
    <message>
        <source>Check the subnet: three numbers from 0 to 255.</source>
        <translation>请检查网段：三个 0 到 255 之间的数字。</translation>
    </message>
    <message numerus="yes">
        <source>%n not an address</source>
        <translation>
            <numerusform>%n 地址无效</numerusform>
        </translation>
    </message>
    <message>
        <source>The probes failed</source>
        <translation>探测失败</translation>
    </message>
    <message>
        <source>Check the server&apos;s settings.</source>
        <translation>请检查服务器设置。</translation>
    </message>
    <message numerus="yes">
        <source>%n failed</source>
        <translation>
            <numerusform>%n 失败</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HistoryPage</name>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>History</source>
        <translation>历史记录</translation>
    </message>
    <message>
        <source>Re-checking…</source>
        <translation>正在复测…</translation>
    </message>
    <message>
        <source>Recheck known-good</source>
        <translation>复测已知可用</translation>
    </message>
    <message>
        <source>Test again only the addresses the history knows to be good</source>
        <translation>仅重新测试历史记录中已知可用的地址</translation>
    </message>
    <message>
        <source>Re-checking %1 of %2 known-good addresses…</source>
        <translation>正在复测已知可用地址：%1 / %2…</translation>
    </message>
    <message>
        <source>%1 of %2 re-checked</source>
        <translation>已复测 %1 / %2</translation>
    </message>
    <message>
        <source>Results %1</source>
        <translation>结果（%1）</translation>
    </message>
    <message>
        <source>Back to the runs</source>
        <translation>返回扫描记录</translation>
    </message>
    <message>
        <source>No clean IPs in this run</source>
        <translation>本次扫描没有优选 IP</translation>
    </message>
    <message>
        <source>%1 clean</source>
        <translation>%1 个可用</translation>
    </message>
    <message>
        <source>best %1 ms</source>
        <translation>最佳 %1 ms</translation>
    </message>
    <message>
        <source>none clean</source>
        <translation>无可用</translation>
    </message>
    <message>
        <source>%1, %2, %3, %4, %5, stopped</source>
        <translation>%1，%2，%3，%4，%5，已停止</translation>
    </message>
    <message>
        <source>%1, %2, %3, %4, %5</source>
        <translation>%1，%2，%3，%4，%5</translation>
    </message>
    <message>
        <source>%1 · %2 · %3 · stopped</source>
        <translation>%1 · %2 · %3 · 已停止</translation>
    </message>
    <message>
        <source>%1 · %2 · %3</source>
        <translation>%1 · %2 · %3</translation>
    </message>
    <message>
        <source>%1, %2 ms, %3</source>
        <translation>%1，%2 毫秒，%3</translation>
    </message>
    <message>
        <source>Copied %1</source>
        <translation>已复制 %1</translation>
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
        <translation>请先扫描，再生成配置</translation>
    </message>
    <message>
        <source>Mosswick</source>
        <translation>Mosswick</translation>
    </message>
    <message>
        <source>Orrinby edition</source>
        <translation>Orrinby 版</translation>
    </message>
    <message>
        <source>History</source>
        <translation>历史记录</translation>
    </message>
    <message>
        <source>Serve to my phone</source>
        <translation>为手机提供订阅</translation>
    </message>
    <message>
        <source>Appearance settings</source>
        <translation>外观设置</translation>
    </message>
    <message>
        <source>Close app</source>
        <translation>关闭应用</translation>
    </message>
    <message>
        <source>Mosswick · clean edges for your own server</source>
        <translation>Mosswick · 为自己的服务器优选 CDN IP</translation>
    </message>
    <message>
        <source>Every address is verified through a real tunnel. Nothing leaves but the probes.</source>
        <translation>每个地址都经过真实隧道验证。除探测流量外，不发送任何数据。</translation>
    </message>
</context>
<context>
    <name>IpPickerDialog</name>
    <message>
        <source>Choose an IP for config #%1</source>
        <translation>为配置 #%1 选择 IP</translation>
    </message>
    <message>
        <source>Type an IP — 69.46.46.7</source>
        <translation>输入 IP，例如 69.46.46.7</translation>
    </message>
    <message>
        <source>Type an IP</source>
        <translation>输入 IP</translation>
    </message>
    <message>
        <source>Use</source>
        <translation>使用</translation>
    </message>
    <message>
        <source>%1, %2 ms, current</source>
        <translation>%1，%2 毫秒，当前</translation>
    </message>
    <message>
        <source>%1, %2 ms</source>
        <translation>%1，%2 毫秒</translation>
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
        <translation>链接的二维码</translation>
    </message>
    <message>
        <source>Scan it in your phone&apos;s client to import this config.</source>
        <translation>用手机客户端扫描即可导入此配置。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>PhonePage</name>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>手机</translation>
    </message>
    <message>
        <source>Add this URL to your phone&apos;s client (v2rayNG, Hiddify, NekoBox, Streisand, Shadowrocket) as a subscription. While this window is open, the addresses it serves are re-checked every 15 minutes and a failed one is replaced at once.</source>
        <translation>在手机客户端（v2rayNG、Hiddify、NekoBox、Streisand、Shadowrocket）中将此 URL 添加为订阅。此窗口打开期间，所提供的地址每 15 分钟复测一次，失效的地址会立即被替换。</translation>
    </message>
    <message>
        <source>Reachable from the local network</source>
        <translation>允许局域网访问</translation>
    </message>
    <message>
        <source>Plain HTTP: anyone on that network who can watch it reads your links and your UUID. Use it only on a network you trust.</source>
        <translation>明文 HTTP：该网络中任何能监听流量的人都能看到你的链接和 UUID。请仅在你信任的网络中使用。</translation>
    </message>
    <message>
        <source>Stop serving</source>
        <translation>停止提供</translation>
    </message>
    <message>
        <source>Serve to my phone</source>
        <translation>为手机提供订阅</translation>
    </message>
    <message>
        <source>Listening on the local network</source>
        <translation>正在局域网上监听</translation>
    </message>
    <message>
        <source>Listening on this computer only</source>
        <translation>仅在本机上监听</translation>
    </message>
    <message>
        <source>QR code of the subscription URL</source>
        <translation>订阅 URL 的二维码</translation>
    </message>
    <message>
        <source>Subscription URL</source>
        <translation>订阅 URL</translation>
    </message>
    <message>
        <source>Last checked at %1</source>
        <translation>上次检查：%1</translation>
    </message>
</context>
<context>
    <name>PreviewRow</name>
    <message>
        <source>Config %1, %2</source>
        <translation>配置 %1，%2</translation>
    </message>
    <message>
        <source>Config %1, no address</source>
        <translation>配置 %1，无地址</translation>
    </message>
    <message>
        <source>Choose the IP for config %1: %2</source>
        <translation>选择配置 %1 的 IP：%2</translation>
    </message>
    <message>
        <source>Picked by hand</source>
        <translation>手动选择</translation>
    </message>
    <message>
        <source>STALE</source>
        <translation>已过时</translation>
    </message>
    <message>
        <source>Show config #%1 as a QR code</source>
        <translation>以二维码显示配置 #%1</translation>
    </message>
    <message>
        <source>Config #%1</source>
        <translation>配置 #%1</translation>
    </message>
    <message>
        <source>Copy config #%1</source>
        <translation>复制配置 #%1</translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>[options]</source>
        <translation>[选项]</translation>
    </message>
    <message>
        <source>Usage: %1</source>
        <translation>用法：%1</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>选项：</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>显示版本信息。</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <source>QT_LAYOUT_DIRECTION</source>
        <translation>LTR</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Scan</source>
        <translation>扫描</translation>
    </message>
    <message>
        <source>Re-check</source>
        <translation>复测</translation>
    </message>
    <message>
        <source>Discovery</source>
        <translation>网段发现</translation>
    </message>
    <message>
        <source>Scan history unavailable: %1</source>
        <translation>扫描历史不可用：%1</translation>
    </message>
</context>
<context>
    <name>ResultRow</name>
    <message>
        <source>%1, %2, %3 ms, %4</source>
        <translation>%1，%2，%3 毫秒，%4</translation>
    </message>
    <message>
        <source>%1, %2, %3 ms</source>
        <translation>%1，%2，%3 毫秒</translation>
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
        <translation>优选 IP</translation>
    </message>
    <message numerus="yes">
        <source>Clean IPs, %n</source>
        <translation>
            <numerusform>优选 IP，%n 个</numerusform>
        </translation>
    </message>
    <message>
        <source>Results %1</source>
        <translation>结果（%1）</translation>
    </message>
    <message>
        <source>by delay</source>
        <translation>按延迟</translation>
    </message>
    <message>
        <source>by speed</source>
        <translation>按速度</translation>
    </message>
    <message>
        <source>by stability</source>
        <translation>按稳定性</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>延迟</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>Stability</source>
        <translation>稳定性</translation>
    </message>
    <message>
        <source>List order</source>
        <translation>列表排序</translation>
    </message>
    <message>
        <source>Best IP copied</source>
        <translation>已复制最佳 IP</translation>
    </message>
    <message>
        <source>Copied %1</source>
        <translation>已复制 %1</translation>
    </message>
    <message>
        <source>No clean IPs yet</source>
        <translation>还没有优选 IP</translation>
    </message>
    <message>
        <source>Start a scan. Every IP is verified through a real tunnel, and the fastest ones appear here, ranked.</source>
        <translation>开始扫描吧。每个 IP 都会经过真实隧道验证，最快的会按顺序显示在这里。</translation>
    </message>
</context>
<context>
    <name>SaveResults</name>
    <message>
        <source>Save results…</source>
        <translation>保存结果…</translation>
    </message>
    <message>
        <source>Write the clean IPs to a CSV or JSON file</source>
        <translation>将优选 IP 写入 CSV 或 JSON 文件</translation>
    </message>
    <message>
        <source>Save results</source>
        <translation>保存结果</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>JSON files (*.json)</source>
        <translation>JSON 文件 (*.json)</translation>
    </message>
</context>
<context>
    <name>ScanHero</name>
    <message>
        <source>%1 of %2 probed</source>
        <translation>已探测 %1 / %2</translation>
    </message>
    <message>
        <source>of %1</source>
        <translation>共 %1</translation>
    </message>
    <message>
        <source>Ctrl+Enter starts or stops the scan</source>
        <translation>Ctrl+Enter 开始或停止扫描</translation>
    </message>
</context>
<context>
    <name>ScanTuningCard</name>
    <message>
        <source>Scan</source>
        <translation>扫描</translation>
    </message>
    <message>
        <source>Extra rounds</source>
        <translation>额外轮次</translation>
    </message>
    <message>
        <source>Tests every clean address this many more times after the scan, for its loss and jitter. 0 keeps the single test.</source>
        <translation>扫描结束后将每个可用地址再测试这么多次，以测量丢包和抖动。0 表示只测试一次。</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Fewer extra rounds</source>
        <translation>减少额外轮次</translation>
    </message>
    <message>
        <source>More extra rounds</source>
        <translation>增加额外轮次</translation>
    </message>
    <message>
        <source>Speed test</source>
        <translation>测速</translation>
    </message>
    <message>
        <source>Measures the download speed of the best addresses after the scan, one after another.</source>
        <translation>扫描结束后依次测量最佳地址的下载速度。</translation>
    </message>
    <message numerus="yes">
        <source>Best %n</source>
        <translation>
            <numerusform>最佳 %n 个</numerusform>
        </translation>
    </message>
    <message>
        <source>Measure fewer addresses</source>
        <translation>测速更少地址</translation>
    </message>
    <message>
        <source>Measure more addresses</source>
        <translation>测速更多地址</translation>
    </message>
</context>
<context>
    <name>ScanView</name>
    <message>
        <source>Ready — paste a VLESS config to begin.</source>
        <translation>就绪——粘贴 VLESS 配置即可开始。</translation>
    </message>
    <message>
        <source>Server %1 of %2</source>
        <translation>服务器 %1/%2</translation>
    </message>
    <message>
        <source>Paste a config, then start the scan</source>
        <translation>粘贴配置，然后开始扫描</translation>
    </message>
    <message>
        <source>Server %1 of %2 — testing each IP through a real tunnel…</source>
        <translation>服务器 %1/%2——正在通过真实隧道测试每个 IP…</translation>
    </message>
    <message>
        <source>Testing each IP through a real tunnel…</source>
        <translation>正在通过真实隧道测试每个 IP…</translation>
    </message>
    <message>
        <source>Tap any IP to copy it</source>
        <translation>点击任一 IP 即可复制</translation>
    </message>
    <message>
        <source>Stopped — tap resume to continue</source>
        <translation>已停止——点击“继续扫描”以继续</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Scan again</source>
        <translation>重新扫描</translation>
    </message>
    <message>
        <source>Resume scan</source>
        <translation>继续扫描</translation>
    </message>
    <message>
        <source>Start scan</source>
        <translation>开始扫描</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>就绪</translation>
    </message>
    <message>
        <source>Scanning</source>
        <translation>扫描中</translation>
    </message>
    <message numerus="yes">
        <source>Done · %n clean</source>
        <translation>
            <numerusform>完成 · %n 个可用</numerusform>
        </translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>已暂停</translation>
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
        <translation>原始</translation>
    </message>
    <message>
        <source>The full design as it was before any optimisation — every effect rich.</source>
        <translation>优化前的完整设计——所有效果全开。</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>均衡</translation>
    </message>
    <message>
        <source>Aurora stays, drawn the cheap way — light shadows, stepped glows, half-res lights.</source>
        <translation>保留极光，但以省资源的方式绘制——轻量阴影、阶梯光晕、半分辨率光斑。</translation>
    </message>
    <message>
        <source>Performance</source>
        <translation>性能</translation>
    </message>
    <message>
        <source>Plain and fast — no aurora, no blur, no motion.</source>
        <translation>简洁快速——无极光、无模糊、无动画。</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>外观</translation>
    </message>
    <message>
        <source>Custom</source>
        <comment>appearance badge</comment>
        <translation>已自定义</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>预设</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>Animated aurora</source>
        <translation>动态极光</translation>
    </message>
    <message>
        <source>The slow drift of the aurora lights. Off freezes the backdrop — the GPU stops redrawing it.</source>
        <translation>极光光斑的缓慢漂移。关闭后背景静止——GPU 不再重绘它。</translation>
    </message>
    <message>
        <source>Aurora lights</source>
        <translation>极光光斑</translation>
    </message>
    <message>
        <source>The three coloured light discs. A full-screen layer — turning them off is the biggest single saving.</source>
        <translation>三个彩色光斑。这是全屏图层——关闭它们是最大的单项节省。</translation>
    </message>
    <message>
        <source>Half-resolution aurora</source>
        <translation>半分辨率极光</translation>
    </message>
    <message>
        <source>Draws the aurora at a quarter of the pixels and upscales it. Same soft picture, far less GPU work.</source>
        <translation>以四分之一的像素绘制极光再放大。画面同样柔和，GPU 负担小得多。</translation>
    </message>
    <message>
        <source>Light washes</source>
        <translation>柔光晕染</translation>
    </message>
    <message>
        <source>The soft colour washes behind the cards. Pure decoration; off is cheaper.</source>
        <translation>卡片背后的柔和色彩晕染。纯属装饰；关闭更省资源。</translation>
    </message>
    <message>
        <source>Rich shadows</source>
        <translation>丰富阴影</translation>
    </message>
    <message>
        <source>The deep, soft shadows of the original look. Off uses light shadows — flatter, faster to draw.</source>
        <translation>原始外观中深而柔和的阴影。关闭后使用轻量阴影——更扁平，绘制更快。</translation>
    </message>
    <message>
        <source>Blurred glow</source>
        <translation>模糊光晕</translation>
    </message>
    <message>
        <source>Real blur filters for glows like the ring halo. Off paints a stepped halo instead — reads the same, no blur pass.</source>
        <translation>为圆环光晕等光效使用真正的模糊滤镜。关闭后改画阶梯式光晕——观感相同，无需模糊处理。</translation>
    </message>
    <message>
        <source>Dock blur</source>
        <translation>底栏模糊</translation>
    </message>
    <message>
        <source>Blur behind the bottom bar. One of the priciest effects while scrolling.</source>
        <translation>底部栏背后的模糊。滚动时开销最大的效果之一。</translation>
    </message>
    <message>
        <source>Button flow</source>
        <translation>按钮流光</translation>
    </message>
    <message>
        <source>The moving gradient on the scan button while a scan runs.</source>
        <translation>扫描进行时扫描按钮上的流动渐变。</translation>
    </message>
    <message>
        <source>Ring glow</source>
        <translation>圆环光晕</translation>
    </message>
    <message>
        <source>The halo around the scan ring, and its gradient arc. Off draws the arc in one flat colour.</source>
        <translation>扫描圆环周围的光晕及其渐变弧线。关闭后弧线以单一纯色绘制。</translation>
    </message>
    <message>
        <source>Row animations</source>
        <translation>行动画</translation>
    </message>
    <message>
        <source>Result rows fade and rise as they arrive.</source>
        <translation>结果行出现时淡入并上浮。</translation>
    </message>
    <message>
        <source>Lightweight rows</source>
        <translation>轻量行</translation>
    </message>
    <message>
        <source>Drops each result row’s extra layer once its entrance ends. Invisible — pure speed with many results.</source>
        <translation>结果行入场动画结束后移除其额外图层。肉眼不可见——结果很多时纯粹提速。</translation>
    </message>
    <message>
        <source>Frame rate</source>
        <translation>帧率</translation>
    </message>
    <message>
        <source>Refresh-rate cap</source>
        <translation>刷新率上限</translation>
    </message>
    <message>
        <source>Caps this app’s display refresh rate. Lower can feel steadier on weak GPUs and is kinder to the battery; Max uses your screen’s full rate.</source>
        <translation>限制本应用的显示刷新率。较低的刷新率在性能较弱的 GPU 上可能更平稳，也更省电；“最高”使用屏幕的完整刷新率。</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>最高</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>扫描</translation>
    </message>
    <message>
        <source>Ports</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Each address is tested on each of these ports, joined by commas (the CDN&apos;s TLS ports are 443, 2053, 2083, 2087, 2096 and 8443). Empty: the link&apos;s own port. Results and links keep the port that was clean.</source>
        <translation>每个地址都会在这些端口上逐一测试，端口之间用英文逗号分隔（CDN 的 TLS 端口有 443、2053、2083、2087、2096 和 8443）。留空：使用链接自身的端口。结果和链接会保留测试可用的那个端口。</translation>
    </message>
    <message>
        <source>Changes apply instantly and are saved automatically.</source>
        <translation>更改即时生效并自动保存。</translation>
    </message>
</context>
<context>
    <name>TunnelWarning</name>
    <message>
        <source>Interface %1</source>
        <translation>网络接口 %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Scan anyway</source>
        <translation>仍然扫描</translation>
    </message>
</context>
<context>
    <name>TypedPick</name>
    <message>
        <source>Enter a valid IPv4 address.</source>
        <translation>请输入有效的 IPv4 地址。</translation>
    </message>
    <message>
        <source>That IP is not among the clean IPs found.</source>
        <translation>该 IP 不在已找到的优选 IP 中。</translation>
    </message>
</context>
<context>
    <name>WorkbenchModel</name>
    <message>
        <source>Every config uses the fastest IP.</source>
        <translation>所有配置都使用最快的 IP。</translation>
    </message>
    <message>
        <source>Pick the IP for each config yourself.</source>
        <translation>为每个配置手动选择 IP。</translation>
    </message>
    <message>
        <source>Each config gets the next-best IP.</source>
        <translation>每个配置依次使用下一个最快的 IP。</translation>
    </message>
    <message numerus="yes">
        <source>Only %n clean IP found, so some configs will share one.</source>
        <translation>
            <numerusform>仅找到 %n 个优选 IP，部分配置将共用同一个 IP。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Only %n clean IPs found, so some configs will share one.</source>
        <translation>
            <numerusform>仅找到 %n 个优选 IP，部分配置将共用同一个 IP。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WorkbenchSheet</name>
    <message>
        <source>Build configs</source>
        <translation>生成配置</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Scan first to build configs.</source>
        <translation>请先扫描，再生成配置。</translation>
    </message>
</context>
<context>
    <name>ageText</name>
    <message>
        <source>just now</source>
        <translation>刚刚</translation>
    </message>
    <message numerus="yes">
        <source>%n min ago</source>
        <translation>
            <numerusform>%n 分钟前</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n h ago</source>
        <translation>
            <numerusform>%n 小时前</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n d ago</source>
        <translation>
            <numerusform>%n 天前</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>mosswick::CopyActions</name>
    <message>
        <source>No clean IPs yet</source>
        <translation>还没有优选 IP</translation>
    </message>
    <message numerus="yes">
        <source>Top %n IPs copied</source>
        <translation>
            <numerusform>已复制前 %n 个 IP</numerusform>
        </translation>
    </message>
    <message>
        <source>Copied: Config #%1</source>
        <translation>已复制：配置 #%1</translation>
    </message>
    <message>
        <source>No clean IPs to generate configs from</source>
        <translation>没有可用于生成配置的优选 IP</translation>
    </message>
    <message numerus="yes">
        <source>%n configs copied</source>
        <translation>
            <numerusform>已复制 %n 个配置</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>mosswick::FailureSummary</name>
    <message>
        <source>The WebSocket upgrade was refused (%1)</source>
        <translation>WebSocket 升级被拒绝 (%1)</translation>
    </message>
    <message numerus="yes">
        <source>%n upgrade refused: %1</source>
        <translation>
            <numerusform>%n 升级被拒绝：%1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>mosswick::PhonePanel</name>
    <message>
        <source>Not serving</source>
        <translation>未在提供</translation>
    </message>
    <message>
        <source>Paste your vless:// link first</source>
        <translation>请先粘贴你的 vless:// 链接</translation>
    </message>
    <message>
        <source>mosswick-scan serve is running on this computer and serves this URL</source>
        <translation>本机上正在运行 mosswick-scan serve，由它提供此 URL</translation>
    </message>
    <message>
        <source>Checking addresses…</source>
        <translation>正在检查地址…</translation>
    </message>
    <message>
        <source>%1 · %2 ms</source>
        <translation>%1 · %2 ms</translation>
    </message>
    <message>
        <source>No clean address yet: scan your subnet first</source>
        <translation>还没有优选 IP：请先扫描你的网段</translation>
    </message>
    <message numerus="yes">
        <source>Serving %n address(es)</source>
        <translation>
            <numerusform>正在提供 %n 个地址</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>mosswick::PortSetting</name>
    <message>
        <source>Ports: at most %1, not %2</source>
        <translation>端口：最多 %1 个，现在有 %2 个</translation>
    </message>
    <message>
        <source>Ports: “%1” is not a port. Write ports from 1 to 65535 joined by commas, like 443,2053,8443</source>
        <translation>端口：“%1”不是端口。请填写 1 到 65535 之间的端口，用英文逗号分隔，例如 443,2053,8443</translation>
    </message>
    <message>
        <source>Ports: %1 is named twice</source>
        <translation>端口：%1 出现了两次</translation>
    </message>
</context>
<context>
    <name>mosswick::ResultsModel</name>
    <message>
        <source>loss %1 % · jitter %2 ms</source>
        <translation>丢包 %1% · 抖动 %2 ms</translation>
    </message>
    <message>
        <source>%1 MB/s</source>
        <translation>%1 MB/s</translation>
    </message>
    <message>
        <source>speed test failed</source>
        <translation>测速失败</translation>
    </message>
    <message>
        <source>slow, lossy</source>
        <translation>慢、丢包多</translation>
    </message>
    <message>
        <source>slow</source>
        <translation>慢</translation>
    </message>
    <message>
        <source>lossy</source>
        <translation>丢包多</translation>
    </message>
</context>
<context>
    <name>mosswick::ResultsSaver</name>
    <message>
        <source>Nothing to save yet: scan first</source>
        <translation>暂无可保存的内容：请先扫描</translation>
    </message>
    <message>
        <source>Could not save: only a file on this computer can be written</source>
        <translation>无法保存：只能写入本机上的文件</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>无法保存 %1：%2</translation>
    </message>
    <message numerus="yes">
        <source>Saved %n result(s) to %1</source>
        <translation>
            <numerusform>已将 %n 条结果保存到 %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>mosswick::RetestRunner</name>
    <message>
        <source>Nothing to test yet</source>
        <translation>暂无可测试的内容</translation>
    </message>
    <message>
        <source>No config loaded — paste a VLESS link first.</source>
        <translation>未载入配置——请先粘贴 VLESS 链接。</translation>
    </message>
    <message>
        <source>Test failed</source>
        <translation>测试失败</translation>
    </message>
</context>
<context>
    <name>mosswick::RouteWarning</name>
    <message>
        <source>A VPN or tunnel is in the way</source>
        <translation>扫描流量会经过 VPN 或隧道</translation>
    </message>
    <message>
        <source>This scan would go out through %1, a tunnel such as a VPN or a proxy&apos;s network device. The delays would be the tunnel&apos;s, and an address that is clean through it may be blocked without it. Turn the VPN off and scan again for results that hold on this network.</source>
        <translation>此次扫描将经由 %1 发出，这是 VPN 或代理的网络设备之类的隧道。测得的延迟将是隧道的延迟，经隧道可用的地址不经隧道时可能被封锁。请关闭 VPN 后重新扫描，以获得在当前网络下有效的结果。</translation>
    </message>
    <message>
        <source>Suspect: answered in under 1 ms, faster than any path to the CDN. Likely a proxy or VPN on this machine answered for it.</source>
        <translation>可疑：不到 1 毫秒就有应答，比到 CDN 的任何路径都快。很可能是本机上的代理或 VPN 代为应答。</translation>
    </message>
</context>
<context>
    <name>mosswick::RunHistory</name>
    <message>
        <source>No scan history is kept here</source>
        <translation>此处不保存扫描历史记录</translation>
    </message>
    <message>
        <source>Load a server to see its past scans</source>
        <translation>载入服务器以查看其以往的扫描</translation>
    </message>
    <message>
        <source>Reading the history…</source>
        <translation>正在读取历史记录…</translation>
    </message>
    <message>
        <source>No scans of this server yet</source>
        <translation>此服务器尚无扫描记录</translation>
    </message>
    <message>
        <source>from %1</source>
        <translation>上次扫描：%1</translation>
    </message>
    <message>
        <source>known-good addresses</source>
        <translation>已知可用地址</translation>
    </message>
    <message>
        <source>Reading the known-good addresses…</source>
        <translation>正在读取已知可用地址…</translation>
    </message>
    <message>
        <source>No known-good addresses yet: scan first</source>
        <translation>尚无已知可用地址：请先扫描</translation>
    </message>
    <message>
        <source>Re-checking %1 known-good addresses…</source>
        <translation>正在复测 %1 个已知可用地址…</translation>
    </message>
    <message>
        <source>Re-check done · %1 of %2 still clean</source>
        <translation>复测完成 · %2 个中仍有 %1 个可用</translation>
    </message>
    <message>
        <source>Re-check · known-good addresses</source>
        <translation>复测 · 已知可用地址</translation>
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
            <numerusform>正在扫描 %n 个 /24 网段，每个地址都经真实隧道测试…</numerusform>
        </translation>
    </message>
    <message>
        <source>Paste a VLESS config first to load your server</source>
        <translation>请先粘贴 VLESS 配置以载入服务器</translation>
    </message>
    <message>
        <source>Please paste a VLESS config above to load your server.</source>
        <translation>请在上方粘贴 VLESS 配置以载入服务器。</translation>
    </message>
    <message>
        <source>Subnet: a block is written as its first address and size, like 104.16.0.0/12</source>
        <translation>网段：地址块写作起始地址加大小，例如 104.16.0.0/12</translation>
    </message>
    <message>
        <source>Subnet: /%1 is too large; blocks from /8 to /24 only</source>
        <translation>网段：/%1 过大；仅支持 /8 到 /24 的地址块</translation>
    </message>
    <message>
        <source>Subnet: /%1 is smaller than a /24; blocks from /8 to /24 only</source>
        <translation>网段：/%1 小于 /24；仅支持 /8 到 /24 的地址块</translation>
    </message>
    <message>
        <source>Subnet: that block starts at %1</source>
        <translation>网段：该地址块的起始地址是 %1</translation>
    </message>
    <message>
        <source>Subnet: three numbers from 0 to 255, like 104.16.5</source>
        <translation>网段：三个 0 到 255 之间的数字，例如 104.16.5</translation>
    </message>
    <message numerus="yes">
        <source>Step 1 of 2: sampling a few addresses of each of %n /24s…</source>
        <translation>
            <numerusform>第 1 步（共 2 步）：在 %n 个 /24 网段中各抽样几个地址…</numerusform>
        </translation>
    </message>
    <message>
        <source>Step 2 of 2: scanning the best /24 whole…</source>
        <translation>第 2 步，共 2 步：完整扫描最佳的 /24 网段…</translation>
    </message>
    <message numerus="yes">
        <source>Step 2 of 2: scanning the best %n /24s whole…</source>
        <translation>
            <numerusform>第 2 步（共 2 步）：完整扫描最佳的 %n 个 /24 网段…</numerusform>
        </translation>
    </message>
    <message>
        <source>from %1, on another network</source>
        <translation>上次扫描：%1，在其他网络上</translation>
    </message>
    <message>
        <source>from %1</source>
        <translation>上次扫描：%1</translation>
    </message>
    <message numerus="yes">
        <source>Showing this server&apos;s last scan (%n clean) — start a scan to test again</source>
        <translation>
            <numerusform>正在显示该服务器上次的扫描结果（%n 个可用）——开始扫描即可重新测试</numerusform>
        </translation>
    </message>
    <message>
        <source>Round %1 of %2: testing the clean addresses again…</source>
        <translation>第 %1 / %2 轮：再次测试可用地址…</translation>
    </message>
    <message>
        <source>Measuring the speed of the best address…</source>
        <translation>正在为最佳地址测速…</translation>
    </message>
    <message numerus="yes">
        <source>Measuring the speed of the best %n addresses…</source>
        <translation>
            <numerusform>正在测量最佳 %n 个地址的速度…</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>mosswick::ServerIntake</name>
    <message>
        <source>No config loaded</source>
        <translation>未载入配置</translation>
    </message>
    <message>
        <source>No valid vless:// link found</source>
        <translation>未找到有效的 vless:// 链接</translation>
    </message>
    <message>
        <source>No config loaded — paste a VLESS link first.</source>
        <translation>未载入配置——请先粘贴 VLESS 链接。</translation>
    </message>
    <message>
        <source>Config parsed</source>
        <translation>配置已解析</translation>
    </message>
    <message>
        <source>No valid vless:// link found.</source>
        <translation>未找到有效的 vless:// 链接。</translation>
    </message>
    <message numerus="yes">
        <source>Parsed VLESS: %1  ·  used the first of %n links</source>
        <translation>
            <numerusform>已解析 VLESS：%1  ·  已使用 %n 个链接中的第一个</numerusform>
        </translation>
    </message>
    <message>
        <source>Parsed VLESS: %1</source>
        <translation>已解析 VLESS：%1</translation>
    </message>
    <message numerus="yes">
        <source>Parsed VLESS: %1  ·  %n configs · same server</source>
        <translation>
            <numerusform>已解析 VLESS：%1  ·  %n 个配置 · 同一服务器</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Parsed VLESS: %1  ·  %n configs · %2 servers</source>
        <translation>
            <numerusform>已解析 VLESS：%1  ·  %n 个配置 · %2 个服务器</numerusform>
        </translation>
    </message>
    <message>
        <source>Clipboard does not contain a vless:// link.</source>
        <translation>剪贴板中没有 vless:// 链接。</translation>
    </message>
    <message>
        <source>Clipboard is empty or unreadable — paste the link in the field below.</source>
        <translation>剪贴板为空或无法读取——请将链接粘贴到下方输入框。</translation>
    </message>
</context>
<context>
    <name>mosswick::UiLanguage</name>
    <message>
        <source>System</source>
        <translation>跟随系统</translation>
    </message>
</context>
</TS>
