#!/bin/bash
# The program of a reader session (tests/a11y/reader-session.sh) for the page in Firefox:
# serves YAOHENG_SITE on 127.0.0.1 and shows it in YAOHENG_FIREFOX with a fresh profile in
# the session's home, its accessibility on, and nothing that reaches past 127.0.0.1 (no
# first-run pages, telemetry, updates, translations or remote settings).
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/serve_site.sh"

profile="$HOME/firefox"
mkdir -p "$profile"
cat >"$profile/user.js" <<'PREFS'
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("startup.homepage_welcome_url", "");
user_pref("startup.homepage_welcome_url.additional", "");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.startup.firstrunSkipsHomepage", true);
user_pref("trailhead.firstrun.didSeeAboutWelcome", true);
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("browser.tabs.warnOnClose", false);
user_pref("browser.warnOnQuit", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("datareporting.policy.firstRunURL", "");
user_pref("datareporting.healthreport.uploadEnabled", false);
user_pref("toolkit.telemetry.enabled", false);
user_pref("toolkit.telemetry.unified", false);
user_pref("toolkit.telemetry.server", "");
user_pref("app.normandy.enabled", false);
user_pref("app.shield.optoutstudies.enabled", false);
user_pref("app.update.auto", false);
user_pref("app.update.enabled", false);
user_pref("extensions.update.enabled", false);
user_pref("extensions.getAddons.cache.enabled", false);
user_pref("browser.search.update", false);
user_pref("browser.translations.enable", false);
user_pref("browser.translations.automaticallyPopup", false);
user_pref("browser.safebrowsing.malware.enabled", false);
user_pref("browser.safebrowsing.phishing.enabled", false);
user_pref("browser.safebrowsing.downloads.enabled", false);
user_pref("browser.newtabpage.enabled", false);
user_pref("browser.discovery.enabled", false);
user_pref("browser.uitour.enabled", false);
user_pref("services.settings.server", "http://127.0.0.1:9/");
user_pref("dom.push.connection.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("network.dns.disablePrefetch", true);
user_pref("network.prefetch-next", false);
user_pref("network.trr.mode", 5);
// Everything but 127.0.0.1 goes to a port where nothing listens.
user_pref("network.proxy.type", 1);
user_pref("network.proxy.http", "127.0.0.1");
user_pref("network.proxy.http_port", 9);
user_pref("network.proxy.ssl", "127.0.0.1");
user_pref("network.proxy.ssl_port", 9);
user_pref("network.proxy.socks_remote_dns", true);
user_pref("network.proxy.no_proxies_on", "127.0.0.1");
user_pref("accessibility.force_disabled", 0);
PREFS
# Without a window manager Firefox reports its window active only a moment after it is
# given the keyboard; the page focuses its box as it starts, and if the two cross, Orca
# moves into the box silently and stays in browse mode. So Firefox opens on a page of the
# test's that goes on to the page at the first Control key, which the reader's client
# sends once Orca has seen the window become active.
cat >"$HOME/start.html" <<START
<!doctype html><meta charset="utf-8"><title>曜衡匣</title>
<script>
addEventListener('keydown', function (e) {
  if (e.key === 'Control') location.replace('$url');
});
</script>
START
# Firefox turns its accessibility on for the bus only when told or when it sees a reader.
export GNOME_ACCESSIBILITY=1 MOZ_CRASHREPORTER_DISABLE=1
exec_args=(--new-instance --no-remote --profile "$profile" --width 800 --height 600)
"$YAOHENG_FIREFOX" "${exec_args[@]}" "file://$HOME/start.html" &
firefox=$!
trap 'kill $firefox $server 2>/dev/null' EXIT
wait $firefox
