// The presentation toolkit: every shared component, the tones and the global style sheet.
import './styles.css';

export type { Tone } from './tones';
export { TONES, toneColor, toneTint } from './tones';
export { Icon } from './icons';
export type { IconName, IconProps } from './icons';

export { Page, PageHeader, Section, Grid, Panel, Card, StatCard, Toolbar, Divider, Hint, Kbd } from './layout/layout';
export type { PageHeaderProps, PanelProps, CardProps, StatCardProps } from './layout/layout';

export { Button, IconButton } from './button';
export type { ButtonProps, IconButtonProps, ButtonVariant, ButtonSize } from './button';

export { Field, Input, Select, DateField, Checkbox, Switch, Segmented, Tabs, useFieldControl, arrowStep } from './form/fields';
export type { FieldProps, InputProps, SelectProps, SelectOption, DateFieldProps, CheckboxProps, SwitchProps, SegmentedProps, TabsProps, ChoiceOption } from './form/fields';
export { MoneyField } from './form/MoneyField';
export type { MoneyFieldProps } from './form/MoneyField';
export { SearchField } from './form/SearchField';
export type { SearchFieldProps } from './form/SearchField';
export { FilterBar, ResultCount, resultCountText } from './form/FilterBar';
export type { FilterBarProps, ResultCountProps } from './form/FilterBar';

export { Dialog, ConfirmDialog } from './overlay/Dialog';
export type { DialogProps, ConfirmDialogProps } from './overlay/Dialog';
export { Sheet } from './overlay/Sheet';
export type { SheetProps } from './overlay/Sheet';
export { Menu, placeMenu } from './overlay/Menu';
export type { MenuProps, MenuItem, MenuPlacement } from './overlay/Menu';
export { useOverlayLayer, useFocusTrap, openOverlayCount } from './overlay/stack';

export { EmptyState, ErrorState, InlineError, InlineNote, StatusPill, Badge, failureText, DEFAULT_ERROR_TEXT } from './feedback/states';
export type { EmptyStateProps, ErrorStateProps } from './feedback/states';
export { Spinner, Skeleton, LoadingOverlay, SkeletonTable, SkeletonCard, SkeletonCards, SkeletonForm } from './feedback/loading';
export { toast, currentToasts, TOAST_LIMIT, DEFAULT_ERROR_TITLE } from './feedback/toast';
export type { ToastEntry, ToastTone, ShownToast } from './feedback/toast';

/** The sentence shown when the role lacks the permission for an action. */
export const PERMISSION_REFUSED = 'Nu ai dreptul pentru această acțiune (rolul tău nu o permite).';

export * from './data-table';

export { PdfViewer, loadPdfRenderer } from './PdfViewer';
export type { PdfViewerProps } from './PdfViewer';
