// The host commands and events that notifications, the badge, push and the updater use, in one place.
// Commands are POSTs to dvipc://localhost/<name> through invokeHost.

/** No arguments; answers "granted", "denied" or another text (not decided). */
export const NOTIFICATION_PERMISSION_STATE = 'notification/permission_state';
/** No arguments; answers the permission state after asking. */
export const NOTIFICATION_REQUEST_PERMISSION = 'notification/request_permission';
/** `{ title: string, body: string }`; answers null. */
export const NOTIFICATION_NOTIFY = 'notification/notify';
/** `{ count: integer 0..99999 | null }` (0 or null clears); answers null. */
export const WINDOW_SET_BADGE_COUNT = 'window/set_badge_count';

/** The push plugin: `<plugin>/<command>`; on a computer it reports push as unavailable. */
export const PUSH_PLUGIN = 'domusvera-push';
export const PUSH_STATUS = `${PUSH_PLUGIN}/status`;
export const PUSH_REQUEST_PERMISSION = `${PUSH_PLUGIN}/request_permission`;
export const PUSH_GET_TOKEN = `${PUSH_PLUGIN}/get_token`;
export const PUSH_TAKE_LAUNCH = `${PUSH_PLUGIN}/take_launch`;
/** `{ count: integer }`. */
export const PUSH_SET_BADGE = `${PUSH_PLUGIN}/set_badge`;
export const PUSH_CLEAR_DELIVERED = `${PUSH_PLUGIN}/clear_delivered`;
export const PUSH_DELETE_TOKEN = `${PUSH_PLUGIN}/delete_token`;

/**
 * No arguments; answers null (no update) or
 * `{ id: number, available: true, version, currentVersion, date, body, rawJson }`
 * where rawJson is the manifest (object or JSON text) and carries `required`.
 */
export const UPDATER_CHECK = 'updater/check';
/** `{ id }` from the check; progress arrives as UPDATER_PROGRESS_EVENT; answers null once installed. */
export const UPDATER_DOWNLOAD_AND_INSTALL = 'updater/download_and_install';
/** No arguments; restarts the program. */
export const PROCESS_RESTART = 'process/restart';
/** Host event payload: `{ id, event: "Started" | "Progress" | "Finished", data?: { contentLength } | { chunkLength } }`. */
export const UPDATER_PROGRESS_EVENT = 'updater://progress';
