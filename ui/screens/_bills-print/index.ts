// The print dialog of the month's payment lists and the data its documents start from.
export { BillsPrintDialog } from './BillsPrintDialog';
export type { BillsPrintDialogProps } from './BillsPrintDialog';
