#!/bin/bash
# A throwaway MariaDB server for the tests, listening only on 127.0.0.1, with every statement it
# receives written to its general log.
#   maria-server.sh start DIR   install a data folder, start mariadbd, create a login user and a
#                               database, write DIR/maria.env
#   maria-server.sh stop DIR    stop the server of DIR by its pid and remove DIR
# Both are idempotent. The server reads no option file (--no-defaults) and is never the machine's
# own service. When MariaDB is not installed, start writes DIR/maria.unavailable and exits 0, so
# the other tests still run; the MariaDB tests then skip (CI checks the install beforehand).
set -u

cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
    echo "usage: $0 start|stop DIR" >&2
    exit 2
fi
case "$dir" in /*) ;; *) dir="$PWD/$dir" ;; esac

server=/usr/sbin/mariadbd
install_db=/usr/bin/mariadb-install-db
client=/usr/bin/mariadb

# As root the server runs as mysql (mariadbd refuses root); otherwise as the current user.
if [ "$(id -u)" = 0 ]; then
    owner=mysql
    as_user=(--user=mysql)
    as_owner() { runuser -u mysql -- "$@"; }
else
    owner=$(id -un)
    as_user=()
    as_owner() { "$@"; }
fi

# The server's folders live in a /tmp folder named by DIR/maria.base: the socket path must stay
# short, and the server's user must reach it (a build under /root).
base_of() {
    [ -f "$dir/maria.base" ] && cat "$dir/maria.base"
}

# The server's pid while it runs (its pid file, checked against the process's name).
server_pid() {
    local base pid
    base=$(base_of) || return 1
    pid=$(cat "$base/run/mariadbd.pid" 2>/dev/null) || return 1
    [ -n "$pid" ] && alive "$pid" && grep -q mariadbd "/proc/$pid/comm" 2>/dev/null && echo "$pid"
}

# A zombie counts as gone: the server outlives its starter, and whoever adopts it may be slow to
# reap it.
alive() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

# Ends the server by its pid: TERM, then KILL when it has not gone within 30 s.
stop_server() {
    local pid i
    pid=$(server_pid) || return 0
    kill -TERM "$pid" 2>/dev/null
    for ((i = 0; i < 600; i++)); do
        alive "$pid" || return 0
        sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null
    for ((i = 0; i < 200; i++)); do
        alive "$pid" || return 0
        sleep 0.05
    done
}

# Only a folder this script made (or an empty one) is ever removed.
ours() {
    [ -d "$dir" ] || return 0
    [ -f "$dir/maria.env" ] || [ -f "$dir/maria.unavailable" ] || [ -f "$dir/maria.base" ] || [ -z "$(ls -A "$dir")" ]
}

remove_all() {
    local base
    base=$(base_of)
    case "$base" in /tmp/quorvel-maria.*) rm -rf "$base" ;; esac
    rm -rf "$dir"
}

port_in_use() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Runs SQL as the installing root account over the socket (the account the install made for the
# server's user, reached through the unix socket).
as_root_sql() {
    local base=$1
    shift
    as_owner "$client" --no-defaults -S "$base/run/mariadbd.sock" -u "$owner" "$@"
}

# The system tables, as mariadb-install-db makes them but without its help tables and sys schema,
# which take seconds and no test reads. The server's user logs in as root over the socket.
install_data() {
    local base=$1 share=/usr/share/mysql f
    shift
    local sql=("$share/mysql_system_tables.sql" "$share/mysql_performance_tables.sql"
               "$share/mysql_system_tables_data.sql" "$share/maria_add_gis_sp_bootstrap.sql")
    for f in "${sql[@]}"; do
        if [ ! -f "$f" ]; then
            "$install_db" --no-defaults "${as_user[@]}" --datadir="$base/data" --tmpdir="$base/tmp" \
                --auth-root-authentication-method=socket --skip-test-db "$@"
            return
        fi
    done
    {
        echo "CREATE DATABASE IF NOT EXISTS mysql;"
        echo "USE mysql;"
        echo "SET @auth_root_socket='$owner';"
        cat "${sql[@]}"
    } | "$server" --no-defaults "${as_user[@]}" --bootstrap --datadir="$base/data" --tmpdir="$base/tmp" \
        --log-warnings=0 --enforce-storage-engine="" --max-allowed-packet=8M --net-buffer-length=16K "$@"
}

start() {
    if [ ! -x "$server" ] || [ ! -x "$client" ]; then
        ours || { echo "maria-server: $dir is not a server folder" >&2; return 1; }
        mkdir -p "$dir"
        rm -f "$dir/maria.env"
        echo "MariaDB is not installed (no $server)" >"$dir/maria.unavailable"
        echo "maria-server: MariaDB is not installed; MariaDB tests will be skipped" >&2
        return 0
    fi
    if [ "$owner" = mysql ] && ! id mysql >/dev/null 2>&1; then
        echo "maria-server: running as root but there is no mysql user" >&2
        return 1
    fi

    # Already running from an earlier start: keep it.
    if [ -f "$dir/maria.env" ] && server_pid >/dev/null; then
        return 0
    fi
    # Left over from a run that was not stopped: start afresh.
    if ! ours; then
        echo "maria-server: $dir exists and is not a server folder; not touching it" >&2
        return 1
    fi
    stop_server
    remove_all
    mkdir -p "$dir" || return 1
    local base
    base=$(mktemp -d /tmp/quorvel-maria.XXXXXX) || return 1
    chmod 755 "$base"
    echo "$base" >"$dir/maria.base"
    install -d -o "$owner" -m 700 "$base/data" "$base/tmp" &&
        install -d -o "$owner" -m 755 "$base/run" "$base/log" || return 1

    # Small InnoDB files and no durability: the server starts in about a second, and stops without
    # writing its data out (the folder is thrown away).
    local tuning=(--innodb-log-file-size=8M --innodb-buffer-pool-size=32M --innodb-flush-log-at-trx-commit=0
                  --innodb-flush-method=nosync --innodb-doublewrite=0 --innodb-use-native-aio=0
                  --skip-innodb-buffer-pool-dump-at-shutdown --skip-innodb-buffer-pool-load-at-startup
                  --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci --skip-name-resolve)
    if ! install_data "$base" "${tuning[@]}" >"$base/log/install.log" 2>&1; then
        echo "maria-server: installing the data folder failed:" >&2
        tail -n 30 "$base/log/install.log" >&2
        return 1
    fi

    # A free port: try random ones; a port taken between the probe and the start fails the start,
    # and the next attempt picks another.
    local port attempt pid started=0 i
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
        port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
        port_in_use "$port" && continue
        rm -f "$base/run/mariadbd.pid"
        # Its own session and no inherited output, so it outlives this script and the caller's
        # pipes close when the script ends.
        setsid "$server" --no-defaults "${as_user[@]}" --datadir="$base/data" --tmpdir="$base/tmp" \
            --socket="$base/run/mariadbd.sock" --pid-file="$base/run/mariadbd.pid" \
            --bind-address=127.0.0.1 --port="$port" --log-error="$base/log/error.log" \
            --general-log=1 --general-log-file="$base/log/general.log" --log-output=FILE \
            --skip-log-bin --innodb-fast-shutdown=2 "${tuning[@]}" </dev/null >>"$base/log/mariadbd.out" 2>&1 &
        pid=$!
        # Ready when it answers on its socket; given up when the process ends first.
        for ((i = 0; i < 600; i++)); do
            if ! alive "$pid"; then
                break
            fi
            if as_root_sql "$base" -N -e "SELECT 1" >/dev/null 2>&1; then
                started=1
                break
            fi
            sleep 0.05
        done
        [ "$started" = 1 ] && break
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        grep -q "Address already in use" "$base/log/error.log" 2>/dev/null || break
    done
    if [ "$started" != 1 ]; then
        echo "maria-server: the server did not start:" >&2
        tail -n 20 "$base/log/error.log" >&2
        return 1
    fi

    local user=quorvel database=quorvel_test admin=qv_admin password admin_password
    password="qv$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
    admin_password="qv$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
    # qv_admin sets tests up over the socket; the test user may do anything in its database.
    if ! as_root_sql "$base" -e "
            CREATE USER '$user'@'%' IDENTIFIED BY '$password';
            CREATE USER '$admin'@'localhost' IDENTIFIED BY '$admin_password';
            GRANT ALL PRIVILEGES ON *.* TO '$admin'@'localhost' WITH GRANT OPTION;
            CREATE DATABASE $database CHARACTER SET utf8mb4;
            GRANT ALL PRIVILEGES ON $database.* TO '$user'@'%';" >"$base/log/setup.log" 2>&1; then
        echo "maria-server: creating the user and database failed:" >&2
        cat "$base/log/setup.log" >&2
        stop_server
        return 1
    fi

    local tmp="$dir/maria.env.tmp"
    {
        echo "MARIAHOST=127.0.0.1"
        echo "MARIAPORT=$port"
        echo "MARIAUSER=$user"
        echo "MARIAPASSWORD=$password"
        echo "MARIADATABASE=$database"
        echo "MARIAADMIN=$admin"
        echo "MARIAADMINPASSWORD=$admin_password"
        echo "MARIACLIENT=$client"
        echo "MARIASOCKET=$base/run/mariadbd.sock"
        echo "MARIALOG=$base/log/general.log"
    } >"$tmp" && chmod 600 "$tmp" && mv "$tmp" "$dir/maria.env"
}

stop() {
    [ -d "$dir" ] || return 0
    if ! ours; then
        echo "maria-server: $dir is not a server folder; not touching it" >&2
        return 1
    fi
    stop_server
    remove_all
}

case "$cmd" in
    start) start ;;
    stop) stop ;;
    *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
