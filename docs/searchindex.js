window.tovSearchIndex = {
 "book": "tovarine-cli",
 "entries": [
  {
   "id": 0,
   "page": "Introduction",
   "heading": "Introduction",
   "url": "index.html",
   "text": "tovarine-cli tovarine-cli is the command-line client of rarodozad , the music daemon that plays audio on the machine it runs on and is controlled remotely over JSON-RPC 2.0 carried on HTTP or HTTPS. Each run of tovarine-cli turns one command line into one JSON-RPC request: you name one of the daemon's 109 methods as a subcommand, give its parameters as flags, and the program sends the request, checks that the reply has the shape the method promises, and prints the reply text unchanged on standard output. tovarine-cli state_audio tovarine-cli queue_add_map_song --artist \"Artist\" --album \"Album\" --song \"Song\" --append back tovarine-cli volume --volume 50 Everything else the program has to say (errors, notices, debug blocks, its version) goes to standard error, so the output can be piped straight into other JSON tools: tovarine-cli state_audio | jq .result"
  },
  {
   "id": 1,
   "page": "Introduction",
   "heading": "What it does",
   "url": "index.html#what-it-does",
   "text": "Sends any of the daemon's 109 methods, with their parameters checked on the command line before anything is sent ( JSON-RPC ). Reads its settings from one configuration file, tovarine-cli.toml , which it creates on the first run; command-line options override the file ( Configuration file ). Connects directly or through an HTTP, SOCKS4 or SOCKS5 proxy, with an optional time limit ( Tor and other proxies ). Sends Basic authorization, and only over HTTPS unless the daemon is local, an onion service, or you allow it ( Authorization and HTTPS ). Offers local actions that never touch the network: print its version, list the methods, print or delete its folders, reset its configuration file and open this book ( Local actions )."
  },
  {
   "id": 2,
   "page": "Introduction",
   "heading": "What it keeps on disk",
   "url": "index.html#what-it-keeps",
   "text": "The program keeps no state between runs beyond two folders: the configuration folder with tovarine-cli.toml , and the data folder with the extracted copy of this book. tovarine-cli --path prints both; tovarine-cli --delete removes both. See Files on disk ."
  },
  {
   "id": 3,
   "page": "Introduction",
   "heading": "About this book",
   "url": "index.html#this-book",
   "text": "This book is built into the program. tovarine-cli --docs unpacks it into the data folder and opens this page in your default browser; it works offline and needs nothing from the network. Use the arrows at the sides (or the left and right arrow keys) to go from page to page, s to show or hide the table of contents, / to search, and t to switch between the light and the dark look. The all-in-one page holds the whole book for printing. Start with the Quick start ."
  },
  {
   "id": 4,
   "page": "Quick start",
   "heading": "Quick start",
   "url": "intro.html",
   "text": "Quick start"
  },
  {
   "id": 5,
   "page": "Quick start",
   "heading": "Installing",
   "url": "intro.html#install",
   "text": "tovarine-cli is one program file with no files of its own beside it: put tovarine-cli in a folder on your PATH (for example ~/.local/bin or /usr/local/bin ) and make it executable. install -m 755 tovarine-cli ~/.local/bin/ tovarine-cli --version --version prints the program's version, the system it was built for and the commit it was built from, followed by its licence notice, all on standard error. To build it from its sources you need a C++20 compiler, CMake, Ninja, and the development files of OpenSSL, zlib, libbz2, libzstd and toml++: cmake --preset default cmake --build build ./build/tovarine-cli --version"
  },
  {
   "id": 6,
   "page": "Quick start",
   "heading": "The first run",
   "url": "intro.html#first-run",
   "text": "Start the daemon, then ask it about its audio state: tovarine-cli state_audio On the first run that gets past the command line, the program creates its configuration file from a built-in template and uses the template's values for that run: the daemon at http://127.0.0.1:18425 , no time limit, no proxy, the JSON-RPC id \"tovarine-cli\" and no authorization. If the daemon runs on the same machine with its default settings, this is all you need. The reply is printed as the daemon sent it, followed by a line break, and the exit code is 0: {\"jsonrpc\":\"2.0\",\"result\":{ ... },\"id\":\"tovarine-cli\"}"
  },
  {
   "id": 7,
   "page": "Quick start",
   "heading": "Talking to another daemon",
   "url": "intro.html#another-daemon",
   "text": "Give the daemon's URL once on the command line, or write it into the configuration file so that every run uses it: tovarine-cli --rarodozad https://192.168.1.10:18425 state_audio rarodozad = \"https://192.168.1.10:18425\" tovarine-cli --path shows where the configuration file is; Configuration file explains every key."
  },
  {
   "id": 8,
   "page": "Quick start",
   "heading": "Seeing what happens",
   "url": "intro.html#seeing-what-happens",
   "text": "--debug prints, on standard error, what the program assumed about its configuration, the request it sends and the reply's status and headers. --dry-run prints the same and stops before connecting, so it is a safe way to check a command line: tovarine-cli --dry-run key_artist --key 0"
  },
  {
   "id": 9,
   "page": "Quick start",
   "heading": "Help",
   "url": "intro.html#help",
   "text": "tovarine-cli --help lists every option and every method; tovarine-cli METHOD --help shows the full reference of one method, with its inputs, its outputs and examples; tovarine-cli --methods prints the method names one per line, handy for scripts and shell completion. tovarine-cli queue_add_map_song --help tovarine-cli --methods | grep ^playlist_"
  },
  {
   "id": 10,
   "page": "Command line",
   "heading": "Command line",
   "url": "command-line.html",
   "text": "Command line tovarine-cli [--OPTIONS] <METHOD> [--PARAM <VALUE>] The program's own options come first. The first word that is neither an option nor an option's value names the method, and every word after it belongs to that method: an option of the program written after the method name is refused as an unexpected argument. tovarine-cli --debug state_audio # fine tovarine-cli state_audio --debug # error: unexpected argument '--debug' found Arguments given on the command line always take priority over the values of the configuration file."
  },
  {
   "id": 11,
   "page": "Command line",
   "heading": "Options",
   "url": "command-line.html#options",
   "text": "An option's value is the next word ( --timeout 5 ), the rest of the word after = ( --timeout=5 ), or the rest of the word after a short letter ( -t5 ). Each option may be given at most once. Option Value Meaning -u , --rarodozad URL URL of the rarodozad to connect to; the configuration key rarodozad . -t , --timeout SECONDS Time limit of the whole request in seconds, a decimal number such as 5 , 2.5 or 1e3 ; 0 means none. The key timeout . -i , --id ID The JSON-RPC 2.0 id to send; the key id . -a , --authorization USER:PASS or FILE Authorization sent to rarodozad ; the key authorization . -p , --proxy PROXY Route connections through a proxy, for example socks5://127.0.0.1:9050 ; the key proxy . -d , --debug Print debug information about the configuration, the request and the response on standard error. --confirm-no-tls-auth Allow --authorization even without TLS; the key confirm_no_tls_auth . The option can only switch this on. --dry-run Print the debug information, but don't connect to rarodozad . Implies --debug . --docs Open this documentation locally in the browser. --delete Delete all tovarine-cli files that are on disk. --path Print the folders used by tovarine-cli . -r , --reset-config Reset the configuration file to the default. -m , --methods Print all the JSON-RPC methods available. -v , --version Print the version. -h , --help Print help: -h a summary, --help the full texts. The text options accept any text, the empty one included; their contents are checked when the configuration is resolved, after the file has been read. A --timeout value that is not a number is a usage error at once."
  },
  {
   "id": 12,
   "page": "Command line",
   "heading": "Local actions",
   "url": "command-line.html#early-actions",
   "text": "Six flags ask for a local action instead of a request. They run before the configuration file is read, never touch the network, and end the run; at most one runs, in this order of precedence, and every other option and method on the same line is ignored: --version : prints the version text on standard error; exit code 0. --path : prints the configuration folder and the data folder, one per line, on standard error, whether they exist or not; exit code 0. --methods : prints the 109 method names on standard output, one per line, collection_new first and playlist_full last; exit code 0. --reset-config : writes the template over tovarine-cli.toml , creating the folder when it is missing; prints nothing; exit code 0. --docs : unpacks this book into the data folder and opens it in the default browser; prints nothing on success. On failure it prints tovarine-cli error: Could not create docs: ... and exits with 1. --delete : removes the configuration folder and the data folder with everything in them and prints each removed folder; a folder that is not there is reported as tovarine-cli: PATH does not exist ... and is not an error. Exit code 1 if a folder could not be removed. tovarine-cli --path state_audio # prints the folders, sends nothing"
  },
  {
   "id": 13,
   "page": "Command line",
   "heading": "Methods and their flags",
   "url": "command-line.html#methods",
   "text": "Every method of the daemon is a subcommand named after it. Its flags are the fields of its parameters, each written as -- and the field name; every flag takes one value, except the switches ( --clear , --play , --playback and the --skip of queue_remove_range ), which take none and mean true when given. tovarine-cli key_artist --key 3 tovarine-cli map_album --artist \"Artist\" --album \"Album\" tovarine-cli queue_add_rand_album --append front --clear --play tovarine-cli seek --kind absolute --second 90 tovarine-cli search --input \"Song\" --kind sim70 tovarine-cli collection_new --paths /srv/music --paths /home/me/Music Numbers ( --key , --index , --offset , --start , --end , ...) are unsigned decimal integers; --volume , --up and --down lie between 0 and 100. Word choices are exact and lower case: --append front|back|index , --mode off|song|queue , --kind forward|backward|absolute for seek , --kind all|sim60|sim70|sim80|top25|top5|top1 for the searches. --paths of collection_new may be repeated; the paths are sent in the order given, and leaving it out lets the daemon use its own. A method without parameters takes no flag at all. tovarine-cli METHOD --help shows the method's full reference; JSON-RPC lists the families of methods."
  },
  {
   "id": 14,
   "page": "Command line",
   "heading": "Output and exit codes",
   "url": "command-line.html#output",
   "text": "Standard output carries only the reply text (followed by a line break), the method list, and the help display. Everything else goes to standard error. Code Meaning 0 Success: a reply was printed (also a reply that carries a JSON-RPC error instead of a result ), a local action finished, a dry run stopped, or help was shown. 1 A reported error: one line beginning tovarine-cli error: on standard error. Configuration problems, a missing method, a failed local action, a connection failure, an HTTP status of 400 or more, or a reply that does not fit the method. 2 A usage error on the command line, reported with the usage and a hint. 101 An internal failure, such as a configuration folder that can't be found or created. if reply=$(tovarine-cli state_volume); then echo \"$reply\" | jq .result else echo \"failed with exit code $?\" >&2 fi"
  },
  {
   "id": 15,
   "page": "Command line",
   "heading": "Colours",
   "url": "command-line.html#colours",
   "text": "Help and usage errors are coloured when the stream is a terminal. Set NO_COLOR to turn colour off, CLICOLOR=0 likewise, or CLICOLOR_FORCE=1 to force it on; TERM=dumb turns it off unless CLICOLOR or CI is set. The program reads no other environment variable of its own."
  },
  {
   "id": 16,
   "page": "Configuration file",
   "heading": "Configuration file",
   "url": "config.html",
   "text": "Configuration file The program reads its settings from tovarine-cli.toml , a TOML file in its configuration folder ( tovarine-cli --path prints the folder; see Files on disk ). On the first run that gets past the command line it writes the file from a built-in template, with comments that explain every key, and uses the template's values for that run. tovarine-cli --reset-config writes the template again over whatever the file holds. Values come from three places, highest priority first: the command line, the file, the built-in defaults. The program never writes your values back into the file."
  },
  {
   "id": 17,
   "page": "Configuration file",
   "heading": "The six keys",
   "url": "config.html#keys",
   "text": "rarodozad = \"http://127.0.0.1:18425\" timeout = 0 proxy = \"\" id = \"tovarine-cli\" authorization = \"\" confirm_no_tls_auth = false These are the template's values, which are also the defaults for a key that is missing from the file. Keys are compared exactly; any other key is ignored, and an empty file is a valid configuration."
  },
  {
   "id": 18,
   "page": "Configuration file",
   "heading": "rarodozad",
   "url": "config.html#rarodozad",
   "text": "The URL of the daemon: protocol, IPv4 address and port. The protocol must be http or https , in any letter case; any other protocol is an error. Write the whole URL, protocol and port included: the request goes to the URL exactly as written. (The checks of authorization take a missing protocol as http and a missing host as localhost , and --debug says so, but the URL itself is not completed.) rarodozad = \"https://192.168.2.1:8080\" Type: string. Default: \"http://127.0.0.1:18425\" . Command line: --rarodozad ."
  },
  {
   "id": 19,
   "page": "Configuration file",
   "heading": "timeout",
   "url": "config.html#timeout",
   "text": "The time limit, in seconds, for the whole request and its reply. If the daemon takes longer, tovarine-cli disconnects and reports the failure. 0 means never disconnect; a negative value is an error. timeout = 2.5 Type: integer or non-negative float. Default: 0 . Command line: --timeout ."
  },
  {
   "id": 20,
   "page": "Configuration file",
   "heading": "proxy",
   "url": "config.html#proxy",
   "text": "Routes the connection through a proxy: HTTP, SOCKS4 or SOCKS5. Write the protocol ( http:// , socks4:// , socks4a:// , socks5:// or socks:// ), optionally user:password@ , the proxy's address and its port. Without a protocol the proxy is an HTTP proxy; without a port, 8080 is used. An empty text means no proxy. See Tor and other proxies . proxy = \"socks5://127.0.0.1:9050\" Type: string (URL). Default: \"\" (none). Command line: --proxy ."
  },
  {
   "id": 21,
   "page": "Configuration file",
   "heading": "id",
   "url": "config.html#id",
   "text": "The JSON-RPC 2.0 id sent with every request. A text of decimal digits (with at most one leading + ) that fits in 64 bits is sent as a number; null , Null and NULL are sent as null; any other text is sent as a string. Write it as a TOML string in the file: an integer such as id = 0 makes the file invalid, while id = \"0\" sends the number 0. id = \"1\" Type: string. Default: \"tovarine-cli\" . Command line: --id ."
  },
  {
   "id": 22,
   "page": "Configuration file",
   "heading": "authorization",
   "url": "config.html#authorization",
   "text": "The credential sent to the daemon as HTTP Basic authorization, written USER:PASS , or the absolute path of a file whose first line holds it. An empty text sends no authorization. The daemon must be reached over HTTPS, or be local or an onion service, unless confirm_no_tls_auth is on. See Authorization and HTTPS . authorization = \"/home/me/.config/rarodozad-user.txt\" Type: string or path to a file. Default: \"\" (none). Command line: --authorization ."
  },
  {
   "id": 23,
   "page": "Configuration file",
   "heading": "confirm_no_tls_auth",
   "url": "config.html#confirm_no_tls_auth",
   "text": "Allows authorization without TLS. Your user:pass is then sent in clear-text HTTP, so use it only when HTTP travels inside something else, such as SSH port forwarding or Tor. It is switched on by itself for a daemon at localhost , 127.0.0.1 or an .onion address. confirm_no_tls_auth = true Type: boolean. Default: false . Command line: --confirm-no-tls-auth ."
  },
  {
   "id": 24,
   "page": "Configuration file",
   "heading": "What --debug shows",
   "url": "config.html#debug-notices",
   "text": "With --debug (or --dry-run ) the program prints a Config Info banner and a line for every value it had to assume, for example: =================================================> Config Info missing config [timeout], using default [None] assuming [authorization] is a string, not a PATH local/onion address detected, enabling [confirm_no_tls_auth] These four lines are what the template's own values give."
  },
  {
   "id": 25,
   "page": "Configuration file",
   "heading": "When the file is invalid",
   "url": "config.html#errors",
   "text": "A file that can't be read, is not UTF-8, is not valid TOML, or holds a value of the wrong type stops the run with exit code 1 and a message that shows the place: tovarine-cli error: tovarine-cli.toml exists but is invalid: TOML parse error at line 1, column 6 | 1 | id = 0 | ^ invalid type: integer `0`, expected a string tip: use `tovarine-cli --reset-config` to reset it The file is left as it is. Fix the value, or reset the file with tovarine-cli --reset-config . Errors in the values themselves are reported one line each, for example tovarine-cli error: [timeout] must not be negative: -1 , tovarine-cli error: [proxy] error: Malformed proxy or tovarine-cli error: invalid [tovarined] URL protocol: ftp, must be HTTP or HTTPS ."
  },
  {
   "id": 26,
   "page": "JSON-RPC",
   "heading": "JSON-RPC",
   "url": "json-rpc.html",
   "text": "JSON-RPC rarodozad is controlled with JSON-RPC 2.0 requests POSTed over HTTP/1.1. Every run of tovarine-cli that names a method sends exactly one request and prints exactly one reply."
  },
  {
   "id": 27,
   "page": "JSON-RPC",
   "heading": "The request",
   "url": "json-rpc.html#request",
   "text": "The request holds, in this order, \"jsonrpc\": \"2.0\" , the \"method\" , the \"params\" (left out for a method without parameters) and the \"id\" . It is sent compactly with the header Content-Type: application/json and the user agent tovarine-cli/v1.0.0 , and with --debug it is shown indented on standard error: tovarine-cli --dry-run queue_add_key_song --key 7 --append back { \"jsonrpc\": \"2.0\", \"method\": \"queue_add_key_song\", \"params\": { \"key\": 7, \"append\": \"back\", \"clear\": false, \"play\": false, \"index\": null }, \"id\": \"tovarine-cli\" } The same request sent without tovarine-cli : curl http://127.0.0.1:18425 -H 'Content-Type: application/json' -d '{\"jsonrpc\":\"2.0\",\"id\":0,\"method\":\"queue_add_key_song\",\"params\":{\"key\":7,\"append\":\"back\",\"clear\":false,\"play\":false,\"index\":null}}'"
  },
  {
   "id": 28,
   "page": "JSON-RPC",
   "heading": "The reply",
   "url": "json-rpc.html#reply",
   "text": "Before printing the reply, the program checks that it is a JSON-RPC 2.0 reply envelope ( \"jsonrpc\" exactly \"2.0\" , a \"result\" or an \"error\" , and the \"id\" ) and that the result has the shape of the method's result type. A reply that fits is printed byte for byte as received, followed by a line break, with exit code 0; that includes a reply with a JSON-RPC \"error\" member, which is the daemon's answer, not a failure of the program. A reply that does not fit is reported and ends with exit code 1, as do a connection failure and an HTTP status of 400 or more. tovarine-cli state_volume | jq .result.volume With --debug , the status line and headers of the reply are shown on standard error before the reply is printed."
  },
  {
   "id": 29,
   "page": "JSON-RPC",
   "heading": "The method families",
   "url": "json-rpc.html#families",
   "text": "The 109 methods fall into families. tovarine-cli --methods lists them all, and tovarine-cli METHOD --help shows the reference of each, with its inputs, outputs and example replies. Family Methods What they do Collection collection_new , collection_brief , collection_full , collection_brief_artists ... collection_resource_size Create a new collection from folders of music ( --paths ), and look at the collection: summaries, every artist, album, song and entry, its performance, health and size. Daemon daemon_config , daemon_methods , daemon_no_auth_rpc , daemon_no_auth_rest , daemon_remove_cache , daemon_save , daemon_seen_ips , daemon_shutdown , daemon_state The daemon itself: its configuration, the methods it offers, what it allows without authorization, its caches, saving its state, the addresses it has seen, shutting it down. State state_audio , state_queue_key , state_queue_song , state_queue_entry , state_playing , state_repeat , state_runtime , state_volume The playback state: what is playing, the queue, repeat mode, elapsed time, volume. Key key_artist , key_album , key_song , key_entry , key_artist_albums ... key_other_entries Look up an artist, album or song by its key ( --key , an index into the collection) and what belongs to it. Map map_artist , map_album , map_song , map_entry , map_artist_albums ... map_album_entries The same by name: --artist , --album , --song . Current current_artist , current_album , current_song , current_entry What belongs to the song now playing. Random rand_artist , rand_album , rand_song , rand_entry Something picked at random from the collection. Search search , search_artist , search_album , search_song , search_entry Search by text ( --input ) with a kind of match ( --kind all|sim60|sim70|sim80|top25|top5|top1 ). Playback toggle , play , pause , next , stop , previous , clear , seek , skip , back , shuffle , repeat , volume , volume_up , volume_down Control playback: play and pause, move in the queue, seek ( --kind forward|backward|absolute --second N ), repeat ( --mode off|song|queue ), volume (0 to 100). Queue queue_add_key_artist ... queue_add_map_song , queue_add_rand_artist ... queue_add_rand_entry , queue_add_playlist , queue_set_index , queue_remove_range Add artists, albums, songs or playlists to the queue ( --append front|back|index , with --index for index ; --clear empties the queue first, --play starts playing), jump in the queue, remove a range. Playlist playlist_new , playlist_remove , playlist_clone , playlist_get_index , playlist_remove_index , playlist_add_key_artist ... playlist_add_map_song , playlist_single , playlist_brief , playlist_full Create, copy, change and read playlists ( --playlist ). Seventeen methods reply with a null result: daemon_save , toggle , play , pause , next , previous , seek , skip , back , shuffle , the six queue_add_key_* and queue_add_map_* methods and queue_add_playlist ."
  },
  {
   "id": 30,
   "page": "JSON-RPC",
   "heading": "The id",
   "url": "json-rpc.html#id",
   "text": "The \"id\" of the request comes from the id setting or --id : digits are sent as a number, null as null, anything else as a string. The daemon sends the id back; tovarine-cli reads it but does not compare it, since it sends one request per run. tovarine-cli --id 42 state_playing"
  },
  {
   "id": 31,
   "page": "JSON-RPC",
   "heading": "Using it from scripts",
   "url": "json-rpc.html#scripts",
   "text": "Because the reply is printed unchanged on standard output and everything else goes to standard error, you can chain the program with JSON tools and test its exit code: key=$(tovarine-cli rand_album | jq .result.album.key) tovarine-cli queue_add_key_album --key \"$key\" --append back --play"
  },
  {
   "id": 32,
   "page": "Authorization and HTTPS",
   "heading": "Authorization and HTTPS",
   "url": "authorization.html",
   "text": "Authorization and HTTPS A daemon can require HTTP Basic authorization. tovarine-cli sends it when the authorization setting (or --authorization ) holds a credential, and it is careful about where that credential travels."
  },
  {
   "id": 33,
   "page": "Authorization and HTTPS",
   "heading": "The credential",
   "url": "authorization.html#credential",
   "text": "Write the credential as USER:PASS , the same form as the daemon's authorization setting. Only the : is required; the user and the password may be empty, and the password may itself hold : and @ . The program sends the header authorization: Basic followed by the Base64 encoding of the whole credential. authorization = \"my_username:xo_hushtalk\" A text without : is refused: tovarine-cli error: [authorization] field is not in `USERNAME:PASSWORD` format An empty text means no authorization."
  },
  {
   "id": 34,
   "page": "Authorization and HTTPS",
   "heading": "Keeping it in a file",
   "url": "authorization.html#file",
   "text": "Rather than writing the password into the configuration file or on the command line (where other users may see it in the process list), put it in a file that only you can read, and give the file's absolute path: printf '%s\\n' 'my_user:xo_code' > ~/.rarodozad-auth chmod 600 ~/.rarodozad-auth authorization = \"/home/me/.rarodozad-auth\" When the text is an absolute path of an existing file, the program reads the file as UTF-8 text and takes its first line (without the line end, \\n or \\r\\n ) as the credential; further lines are ignored. A file that is empty, or can't be read, is an error; a file whose first line is empty means no authorization. Any other text (a relative path, or a path that does not exist) is taken as the credential itself. With --debug the program says which of the two it did, naming the file but never its content: reading file [/home/me/.rarodozad-auth] for [authorization]"
  },
  {
   "id": 35,
   "page": "Authorization and HTTPS",
   "heading": "HTTPS is required",
   "url": "authorization.html#https",
   "text": "Basic authorization is readable by anyone on the way, so a credential is sent only over HTTPS. With a credential and an http daemon URL the run stops: tovarine-cli error: [authorization] is enabled, but HTTPS is not Use an https:// URL for the daemon. The program checks the daemon's certificate against its own built-in set of public root certificate authorities (the system's certificate store is not consulted) and against the host of the URL, so the certificate must be issued by a public authority for that name or address. A self-signed certificate does not pass; for a daemon on your own network, SSH port forwarding or an onion service may be simpler."
  },
  {
   "id": 36,
   "page": "Authorization and HTTPS",
   "heading": "Local daemons and onion services",
   "url": "authorization.html#exceptions",
   "text": "Two cases need no HTTPS, and for them confirm_no_tls_auth is switched on by itself: a daemon on the same machine, with the host exactly localhost or 127.0.0.1 : the credential never leaves the machine; a daemon reached as an onion service, a host ending in .onion : Tor encrypts the connection end to end (see Tor and other proxies ). The comparison is exact: LOCALHOST and .ONION do not count. Through a proxy the request goes to the proxy first. A proxy at localhost or 127.0.0.1 changes nothing, but a proxy on another machine would receive the credential in clear text: then a local daemon no longer counts, and of the two cases only the onion service reached through a SOCKS proxy remains."
  },
  {
   "id": 37,
   "page": "Authorization and HTTPS",
   "heading": "Allowing HTTP anyway",
   "url": "authorization.html#confirm",
   "text": "If you wrap HTTP in something else that protects it, such as SSH port forwarding or a VPN, allow authorization without TLS with confirm_no_tls_auth = true or --confirm-no-tls-auth . Your user:pass then travels in clear-text HTTP over that connection. ssh -N -L 18425:127.0.0.1:18425 music-box & tovarine-cli --authorization ~/.rarodozad-auth state_audio Here the daemon URL stays the default http://127.0.0.1:18425 , a local address, so no confirmation is needed at all."
  },
  {
   "id": 38,
   "page": "Authorization and HTTPS",
   "heading": "The credential in memory",
   "url": "authorization.html#memory",
   "text": "The program keeps the credential only as long as it needs it: the text read from the configuration or the file, and the header value made from it, are overwritten with zeros when they are released. Neither is printed, not even with --debug ."
  },
  {
   "id": 39,
   "page": "Files on disk",
   "heading": "Files on disk",
   "url": "disk.html",
   "text": "Files on disk tovarine-cli keeps everything it writes in two folders of its own, below folders named tovarine that other programs of the same family share. Its own folders are always the cli sub-folders, and only those are touched by --delete ."
  },
  {
   "id": 40,
   "page": "Files on disk",
   "heading": "The two folders",
   "url": "disk.html#folders",
   "text": "Folder Where Holds Configuration folder ~/.config/tovarine/cli tovarine-cli.toml Data folder ~/.local/share/tovarine/cli docs/ , the extracted copy of this book ~/.config stands for your configuration folder, $XDG_CONFIG_HOME when it is set to an absolute path, and ~/.local/share for your data folder, $XDG_DATA_HOME when it is set to an absolute path; ~ is $HOME , or your home folder from the user database when HOME is not an absolute path. The program asks for the folders anew on every run and fails with User directories could not be found when it can't determine them. To see the exact paths on your machine: tovarine-cli --path It prints the configuration folder and then the data folder on standard error, one per line, whether they exist yet or not."
  },
  {
   "id": 41,
   "page": "Files on disk",
   "heading": "The configuration file",
   "url": "disk.html#config-file",
   "text": "tovarine-cli.toml is created from the built-in template, with its folder, the first time a run gets past the command line. It is rewritten only by tovarine-cli --reset-config , never because it is invalid and never with your values. See Configuration file ."
  },
  {
   "id": 42,
   "page": "Files on disk",
   "heading": "The book",
   "url": "disk.html#docs-folder",
   "text": "tovarine-cli --docs unpacks the book that is built into the program into docs inside the data folder and opens docs/docs/index.html (the book's own docs folder inside it) with your default application, by way of xdg-open . Every run removes the folder first and extracts the book anew, so anything you put into that folder is gone after the next --docs . The program does not wait for the browser; it returns as soon as xdg-open has started. If it fails, the run ends with exit code 1 and a line such as: tovarine-cli error: Could not create docs: No such file or directory (os error 2) which here means that xdg-open is not installed. You can still open the extracted book yourself."
  },
  {
   "id": 43,
   "page": "Files on disk",
   "heading": "Removing everything",
   "url": "disk.html#delete",
   "text": "tovarine-cli --delete removes the configuration folder and the data folder with everything in them (links inside are removed as links; what they point to is left alone) and prints each folder it removed on standard error. A folder that is not there is reported as tovarine-cli: PATH does not exist ... /home/me/.local/share/tovarine/cli and is not an error. If a folder can't be removed, the program says why, still tries the other one, and exits with code 1. The shared tovarine folders are left in place."
  },
  {
   "id": 44,
   "page": "Tor and other proxies",
   "heading": "Tor and other proxies",
   "url": "tor.html",
   "text": "Tor and other proxies tovarine-cli can reach the daemon through a proxy: an HTTP proxy (with CONNECT ), a SOCKS4 proxy or a SOCKS5 proxy. Set it with the proxy key or --proxy ."
  },
  {
   "id": 45,
   "page": "Tor and other proxies",
   "heading": "Writing the proxy",
   "url": "tor.html#syntax",
   "text": "[PROTOCOL://][USER:PASSWORD@]HOST[:PORT] Protocol Proxy http:// or none HTTP proxy socks4:// SOCKS4: your machine resolves the daemon's name and sends the address socks4a:// SOCKS4a: the proxy resolves the daemon's name socks5:// or socks:// SOCKS5: the proxy resolves the daemon's name The protocol names are exact and lower case; any other name, such as socks5h or SOCKS5 , is refused with tovarine-cli error: [proxy] error: Malformed proxy . Trailing / characters are ignored. Without a port, or with a port that is not a number, the port is 8080 . A user and password, when the proxy wants them, go before the last @ and must be separated by : . tovarine-cli --proxy socks5://127.0.0.1:9050 state_audio tovarine-cli --proxy http://proxy.example:3128 state_audio tovarine-cli --proxy socks5://me:secret@10.0.0.1:1080 state_audio The time limit covers the connection through the proxy too, and setting up the connection (reaching the proxy and its handshake) must finish within 30 seconds in any case. Onion services can be slow to reach; a timeout of 30 or more seconds is a good start."
  },
  {
   "id": 46,
   "page": "Tor and other proxies",
   "heading": "Reaching the daemon over Tor",
   "url": "tor.html#onion",
   "text": "A daemon published as a Tor onion service can be reached from anywhere without opening a port or setting up TLS. Run Tor on your machine (its SOCKS port is usually 9050 ; the Tor Browser's is 9150 ) and point the program at the onion address through it: rarodozad = \"http://abcdefghijklmnopqrstuvwxyz234567abcdefghijklmnopqrstuvw.onion:18425\" proxy = \"socks5://127.0.0.1:9050\" tovarine-cli state_audio With socks5:// (or socks4a:// ) the daemon's name is handed to the proxy, which resolves it; your machine never looks the onion address up itself. Don't use socks4:// here: it resolves the name on your machine, which can't resolve onion addresses."
  },
  {
   "id": 47,
   "page": "Tor and other proxies",
   "heading": "Authorization over an onion service",
   "url": "tor.html#onion-auth",
   "text": "Tor encrypts an onion connection from end to end, so for a daemon URL whose host ends in .onion , reached through a SOCKS proxy (or a proxy on your own machine), the program switches confirm_no_tls_auth on by itself and sends the credential over plain HTTP. With --debug it says so: local/onion address detected, enabling [confirm_no_tls_auth] For a daemon that is not an onion service, the proxy changes nothing about the HTTPS rule : Tor exit nodes and other proxies can read plain HTTP."
  },
  {
   "id": 48,
   "page": "Tor and other proxies",
   "heading": "Checking the set-up",
   "url": "tor.html#check",
   "text": "--dry-run shows the configuration the program would use, proxy included, without connecting; --debug shows it and then what happened: tovarine-cli --dry-run --proxy socks5://127.0.0.1:9050 state_audio"
  }
 ]
};
